// Every control's defaults and its two persisted forms.
#include "controls/factories.h"
#include "olec_fixture.h"

namespace olectest {
namespace {

using com::Variant;
namespace d = yorbolec::dispid;

// Builds controls through make_control and checks what init_new leaves in them, then sends them
// through the two persisted forms. A property bag is read by key, so a key that is absent can fall
// back to a default. A stream has no keys, so its reader must take the values in exactly the order
// that save wrote them. Controls to be saved go through init_new first, while those that receive
// state get it from load alone.
TEST(Defaults, EveryControlStartsWithTheTablesValues) {
  // BorderType, BevelWidth, Alignment, Line, ClickFlag per control.
  struct Row {
    Kind kind;
    int border, bevel, align, line, click;
  };
  // Bevel is 2 and line is 1 in all eight rows; the kinds differ only in border, alignment and
  // click flag.
  const Row rows[] = {{Kind::Action, 1, 2, 1, 1, 1}, {Kind::Cmd, 1, 2, 1, 1, 0},    {Kind::Item, 1, 2, 4, 1, 0},
                      {Kind::Output, 0, 2, 7, 1, 0}, {Kind::Panel, 1, 2, 4, 1, 2},  {Kind::CmdIn, 0, 2, 1, 1, 0},
                      {Kind::Input, 0, 2, 1, 1, 0},  {Kind::Input1, 0, 2, 1, 1, 0}};
  for (auto& r : rows) {
    auto c = yorbolec::make_control(r.kind);
    c->init_new();
    SCOPED_TRACE(yorbolec::control_class(r.kind).name);
    EXPECT_EQ(c->prop(d::BorderType), r.border);
    EXPECT_EQ(c->prop(d::BevelWidth), r.bevel);
    EXPECT_EQ(c->prop(d::Alignment), r.align);
    EXPECT_EQ(c->prop(d::Line), r.line);
    EXPECT_EQ(c->prop(d::ClickFlag), r.click);
    EXPECT_EQ(c->prop(yorbolec::id_dispid(r.kind)), 0);
    EXPECT_EQ(c->misc_status(), 0x20191u);
    EXPECT_EQ(c->property_pages().size(), 3u);
    // The two groups exclude each other: input kinds answer the input properties but have no
    // Caption, and the others have a Caption but no ClrCnt.
    if (yorbolec::is_input(r.kind)) {
      bool cmdin = r.kind == Kind::CmdIn;
      EXPECT_EQ(c->prop(d::MaxCntI), cmdin ? 3 : 0);
      EXPECT_EQ(c->prop(d::MaxCntD), 0);
      EXPECT_EQ(c->prop(d::ClrCnt), cmdin ? 3 : 0);
      EXPECT_EQ(c->prop(d::Mode), 1);
      EXPECT_EQ(c->prop(d::Shift), 1);
      EXPECT_EQ(c->prop(d::ActFlag), 0);
      EXPECT_EQ(c->prop_window(d::PrvItemCtrl), 0u);
      Variant v;
      EXPECT_EQ(c->get_property(com::DISPID_CAPTION, &v), com::DISP_E_MEMBERNOTFOUND);
    } else {
      Variant v;
      EXPECT_EQ(c->get_property(d::ClrCnt, &v), com::DISP_E_MEMBERNOTFOUND);
    }
  }
  auto out = yorbolec::make_control(Kind::Output);
  Variant rate;
  ASSERT_EQ(out->get_property(d::FontRate, &rate), com::S_OK);
  EXPECT_EQ(rate.as_r8(), 1.0);
}

TEST(Persistence, BagUsesTheBoyderTypeKeyAndMissingKeysGiveDefaults) {
  auto c = yorbolec::make_control(Kind::Item);
  c->init_new();
  // Item starts with BorderType 1, so reading 0 after the load proves that the value came from the
  // bag.
  c->put_property(d::BorderType, Variant::i2(0));
  c->put_property(d::DisplayID, Variant::i2(77));
  com::PropertyBag bag;
  c->save(bag);
  EXPECT_TRUE(bag.contains("BoyderType"));
  EXPECT_FALSE(bag.contains("BorderType"));
  EXPECT_FALSE(bag.contains("ID"));
  Variant v;
  bag.read("_Version", &v);
  EXPECT_EQ(v.as_i4(), 0x00010000);
  bag.read("_StockProps", &v);
  EXPECT_EQ(v.as_i4(), 0x2F);
  auto loaded = yorbolec::make_control(Kind::Item);
  loaded->load(bag);
  EXPECT_EQ(loaded->prop(d::BorderType), 0);
  EXPECT_EQ(loaded->prop(d::DisplayID), 0);  // never stored
  // The same object is loaded again, so the 1 below shows that load resets an absent key to its
  // default and does not keep the 0 of the first load.
  bag.erase("BoyderType");
  loaded->load(bag);
  EXPECT_EQ(loaded->prop(d::BorderType), 1);
}

TEST(Persistence, StreamCarriesTheValuesInOrderWithoutKeys) {
  auto c = yorbolec::make_control(Kind::CmdIn);
  c->init_new();
  c->put_property(com::DISPID_TEXT, Variant::text("AB"));
  c->put_property(d::MaxCntI, Variant::i2(9));
  c->put_property(d::ActFlag, Variant::i2(64));
  com::ByteStream s;
  c->save(s);
  com::ByteStream r(s.bytes());
  uint32_t version, ex, ey, mask, fore, back;
  std::string text;
  com::FontDesc font;
  uint16_t border;
  ASSERT_TRUE(r.read_u32(&version) && r.read_u32(&ex) && r.read_u32(&ey) && r.read_u32(&mask));
  EXPECT_EQ(version, 0x00010000u);
  EXPECT_EQ(mask, 0x3Du);
  // The u16 read into border comes before the custom values, whose own first entry is BorderType.
  ASSERT_TRUE(r.read_text(&text) && r.read_u32(&fore) && r.read_u32(&back) && r.read_font(&font) && r.read_u16(&border));
  EXPECT_EQ(text, "AB");
  EXPECT_EQ(fore, yorbolec::kDefaultForeColor);
  EXPECT_EQ(font.face, "ＭＳ Ｐゴシック");
  // BorderType to ClickFlag, then MaxCntI to ActFlag.
  std::vector<uint16_t> customs;
  uint16_t x;
  while (r.read_u16(&x)) customs.push_back(x);
  // The loop above reads until the stream runs out, so this also fixes the count at eleven: five
  // common values, then six for input. The 9 and the 64 are the values set above.
  EXPECT_EQ(customs, (std::vector<uint16_t>{0, 2, 1, 1, 0, 9, 0, 3, 1, 1, 64}));
  auto loaded = yorbolec::make_control(Kind::CmdIn);
  com::ByteStream again(s.bytes());
  ASSERT_EQ(loaded->load(again), com::S_OK);
  EXPECT_EQ(loaded->caption(), "AB");
  EXPECT_EQ(loaded->prop(d::MaxCntI), 9);
  // Three bytes take the whole of the last u16 and half of the one before it, so load meets a
  // value it cannot complete.
  com::ByteStream cut(s.bytes().substr(0, s.bytes().size() - 3));
  EXPECT_EQ(loaded->load(cut), com::STG_E_READFAULT);
}

TEST(Persistence, DisplayStreamMaskIs0x2F) {
  auto c = yorbolec::make_control(Kind::Panel);
  c->init_new();
  com::ByteStream s;
  c->save(s);
  com::ByteStream r(s.bytes());
  uint32_t v[4];
  for (auto& x : v) ASSERT_TRUE(r.read_u32(&x));
  // The mask is the fourth u32, after the version and the two extents. Against CmdIn's 0x3D it has
  // bit 0x02 set and bit 0x10 clear.
  EXPECT_EQ(v[3], 0x2Fu);
}

}  // namespace
}  // namespace olectest
