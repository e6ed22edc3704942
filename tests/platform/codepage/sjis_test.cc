#include "platform/codepage/sjis.h"

#include <gtest/gtest.h>

namespace cp = platform::codepage;

namespace {

TEST(SjisTest, LeadBytesOfCodePage932) {
  EXPECT_FALSE(cp::is_lead_byte(0x80));
  EXPECT_TRUE(cp::is_lead_byte(0x81));
  EXPECT_TRUE(cp::is_lead_byte(0x9F));
  EXPECT_FALSE(cp::is_lead_byte(0xA1));  // one-byte kana
  EXPECT_FALSE(cp::is_lead_byte(0xDF));
  EXPECT_TRUE(cp::is_lead_byte(0xE0));
  EXPECT_TRUE(cp::is_lead_byte(0xFC));
  EXPECT_FALSE(cp::is_lead_byte(0xFD));
}

TEST(SjisTest, FindCharSkipsTrailBytes) {
  // ソ (0x83 0x5C) and 表 (0x95 0x5C) carry a backslash as trail byte.
  std::string s = "ソ表\\x";
  EXPECT_EQ(cp::find_char(s, '\\'), 4u);
  EXPECT_EQ(cp::find_char("ポ|", '|'), 2u);  // ポ is 0x83 0x7C
  EXPECT_EQ(cp::find_char("ソ", '\\'), std::string_view::npos);
}

TEST(SjisTest, FoldsLettersNotTrailBytes) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"r77140.ini", "R77140.INI", true},
      {"ａｂｃ", "ＡＢＣ", true},   // full-width Latin
      {"αβ", "ΑΒ", true},          // Greek
      {"абвё", "АБВЁ", true},      // Cyrillic, both halves of the row
      {"あ", "ア", false},          // kana have no case
      {"\x83\x61", "\x83\x41", false},  // trail bytes are not letters
      {"abc", "abcd", false},
  };
  for (const auto& c : cases) EXPECT_EQ(cp::equal_ignore_case(c.a, c.b), c.equal) << c.a;
  EXPECT_EQ(cp::fold_upper("dataソx"), "DATAソX");
}

}  // namespace
