// The shared walk: trail bytes that equal ASCII delimiters are never found.
#include "common/util/text/sjis_scan.h"

#include <gtest/gtest.h>

#include "tests/common/util/text/text_test_util.h"

namespace yt = yorb::text;

namespace {

TEST(SjisScan, LeadBytesAreExactlyTheCodePageRanges) {
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(yt::is_lead_byte(static_cast<unsigned char>(b)), (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC))
        << b;
}

// ソ 0x835C, 表 0x955C and ポ 0x837C hide "\" and "|" in their trail bytes.
TEST(SjisScan, DelimitersInsideDoubleByteCharactersAreNotFound) {
  struct Case {
    std::string text;
    char c;
    size_t expected;
  } cases[] = {
      {"ソ\\", '\\', 2}, {"表示\\a", '\\', 4},
      {"ポ|", '|', 2},   {"ソ表ポ", '\\', std::string::npos},
      {"ｱ\\", '\\', 1},  {"ソ", '\\', std::string::npos},
      {"a,b", ',', 1},   {"\x83", '\x83', 0},  // a lead byte that ends the text is a character of its own
  };
  for (const auto& c : cases) EXPECT_EQ(yt::find_single_byte(c.text, c.c), c.expected) << texttest::to_hex(c.text);
}

TEST(SjisScan, WholeCharacterSearchSkipsMatchesAcrossCharacters) {
  // "\x5C\x83" spans the end of ソ and the start of the next character.
  std::string text = "ソ\x83\x40";
  EXPECT_EQ(yt::find_chars(text, "\x5C\x83"), std::string::npos);
  EXPECT_EQ(yt::find_chars(text, "\x83\x40"), 2u);
  EXPECT_EQ(yt::find_chars("漢字", "字"), 2u);
  EXPECT_EQ(yt::find_chars("abc", ""), std::string::npos);
}

TEST(SjisScan, BoundariesNeverSplitACharacter) {
  std::string text = "a漢b";
  EXPECT_EQ(yt::boundary_at_or_before(text, 0), 0u);
  EXPECT_EQ(yt::boundary_at_or_before(text, 1), 1u);
  EXPECT_EQ(yt::boundary_at_or_before(text, 2), 1u);
  EXPECT_EQ(yt::boundary_at_or_before(text, 3), 3u);
  EXPECT_EQ(yt::boundary_at_or_before(text, 4), 4u);
  EXPECT_TRUE(yt::is_char_boundary(text, 3));
  EXPECT_FALSE(yt::is_char_boundary(text, 2));
}

TEST(SjisScan, ReplaceNeverSearchesInsideAReplacement) {
  std::string text = "aXa";
  EXPECT_EQ(yt::replace_chars(text, "a", "aa"), 2u);
  EXPECT_EQ(text, "aaXaa");
}

}  // namespace
