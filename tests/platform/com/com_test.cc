// Identifiers, typed values and the two persisted forms.
#include <gtest/gtest.h>

#include "platform/com/guid.h"
#include "platform/com/persist.h"
#include "platform/com/variant.h"

namespace {

namespace com = platform::com;
using com::Variant;
using com::VarType;

TEST(Guid, ParsesAndWritesThePlatformsForm) {
  auto g = com::parse_guid("{3f961570-E024-11D1-BA09-444553540000}");
  ASSERT_TRUE(g);
  // The digits before the first dash are given in lower case; the value is the same, and the
  // written form below has them in upper case.
  EXPECT_EQ(g->data1, 0x3F961570u);
  EXPECT_EQ(com::format_guid(*g), "{3F961570-E024-11D1-BA09-444553540000}");
  // Braces are optional on reading, though the written form has them.
  EXPECT_EQ(com::parse_guid("3F961570-E024-11D1-BA09-444553540000"), g);
  for (const char* bad : {"", "{3F961570}", "{3F96157G-E024-11D1-BA09-444553540000}", "Button"})
    EXPECT_FALSE(com::parse_guid(bad)) << bad;
}

TEST(Variant, ConvertsAsDispatchArgumentsDo) {
  struct Case {
    Variant in;
    VarType to;
    bool ok;
    Variant out;
  };
  // Narrowing is checked against the range: 40000 is above the 32767 an I2 holds, so it fails. 2.6
  // gives 3, so a fraction is rounded, not cut off. -1 becomes 0xFFFFFFFF by sign extension. An
  // empty value turns into empty text, but a number does not turn into text, and a Window takes
  // the number 0 but not 5.
  const Case cases[] = {
      {Variant::i4(7), VarType::I2, true, Variant::i2(7)},
      {Variant::i4(40000), VarType::I2, false, {}},
      {Variant::r8(2.6), VarType::I2, true, Variant::i2(3)},
      {Variant::i2(-1), VarType::Color, true, Variant::color(0xFFFFFFFF)},
      {Variant::color(0x80000012), VarType::I4, true, Variant::i4(static_cast<int32_t>(0x80000012))},
      {Variant(), VarType::Text, true, Variant::text("")},
      {Variant::i2(1), VarType::Text, false, {}},
      {Variant::text("1"), VarType::I2, false, {}},
      {Variant::i2(0), VarType::Window, true, Variant::window(0)},
      {Variant::i2(5), VarType::Window, false, {}},
      {Variant::i2(1), VarType::Font, false, {}},
  };
  for (auto& c : cases) {
    Variant out;
    bool ok = com::succeeded(com::change_type(c.in, c.to, &out));
    EXPECT_EQ(ok, c.ok);
    // Rows that must fail leave their expected value empty, and it is not compared.
    if (ok) {
      EXPECT_TRUE(out == c.out);
    }
  }
}

TEST(ByteStream, RoundTripsEveryKindAndRefusesShortData) {
  com::ByteStream s;
  com::FontDesc f{"ＭＳ 明朝", 120000, 700, 128, true, false, true};
  s.write_u16(0xBEEF);
  s.write_u32(0x00010000);
  s.write_r8(1.5);
  s.write_text("表示");
  s.write_font(f);
  com::ByteStream r(s.bytes());
  uint16_t a;
  uint32_t b;
  double d;
  std::string t;
  com::FontDesc g;
  // Reads follow the order of the writes, and the chain stops at the first failure, before the
  // comparisons could use unset variables.
  ASSERT_TRUE(r.read_u16(&a) && r.read_u32(&b) && r.read_r8(&d) && r.read_text(&t) && r.read_font(&g));
  EXPECT_EQ(a, 0xBEEF);
  EXPECT_EQ(b, 0x00010000u);
  EXPECT_EQ(d, 1.5);
  EXPECT_EQ(t, "表示");
  EXPECT_TRUE(g == f);
  EXPECT_TRUE(r.at_end());
  // The first bytes are the 16-bit value, low byte first.
  EXPECT_EQ(static_cast<unsigned char>(s.bytes()[0]), 0xEF);
  // The first two values take 6 of the 12 bytes, which leaves 6 where the double needs 8.
  com::ByteStream shortened(s.bytes().substr(0, 12));
  shortened.read_u16(&a);
  shortened.read_u32(&b);
  // A refused read must not move the position.
  size_t at = shortened.position();
  EXPECT_FALSE(shortened.read_r8(&d));
  EXPECT_EQ(shortened.position(), at);
}

}  // namespace
