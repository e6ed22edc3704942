// CodeFormat over a table of part numbers and makers; EngineCp.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "product/search/code_format.h"
#include "shared/work_area.h"

namespace {

// The buffer is filled with Z, so a result whose NUL comes too late shows Zs at its end. Its 300
// bytes exceed the longest result, 239 and the NUL. The work area is allocated once and shared by
// the calls.
std::string format(uint8_t kind, uint16_t maker, uint8_t width, const std::string& source) {
  static PCC* pcc = allocate_work_area();
  char out[300];
  std::memset(out, 'Z', sizeof out);
  CodeFormat(pcc, 0, kind, maker, width, source.c_str(), out);
  return out;
}

// A hyphen goes in only where characters remain behind it, and later places count the hyphens
// already set. For maker 1, ABCDE-FGHIJ is 11 characters long, and only because KL follows does a
// second hyphen come next.
TEST(CodeFormat, HyphensByMaker) {
  struct Case {
    uint16_t maker;
    const char* source;
    const char* expected;
  } cases[] = {
      {1, "ABCDEFGHIJKL", "ABCDE-FGHIJ-KL"},
      {110, "ABCDEFGHIJKL", "ABCDE-FGHIJ-KL"},
      {12, "ABCDEFGHIJ", "ABCDE-FGHIJ"},  // 11 characters after the first: not longer than 11
      {1, "ABCDE", "ABCDE"},                // no hyphen at the end
      {1, "ABCDEF", "ABCDE-F"},
      {4, "ABCDEFGHIJ", "ABCD-EF-GHIJ"},
      {4, "ABCDEFGH", "ABCD-EF-GH"},
      {4, "ABCDEFGHIJKLMN", "ABCD-EF-GHIJ-KLMN"},
      {5, "ABCDEFGHIJ", "ABCDE-FGH-IJ"},
      {6, "ABCDEFGHIJ", "A-BCDEFGHI-J"},
      {80, "ABCDEFGH", "ABC-DEF-GH"},
      {83, "ABCDEFGHIJ", "ABCD-EFGH-IJ"},
      {84, "ABCDEFG", "AB-CD-EFG"},
      {103, "ABCDEFGH", "ABCDEF-GH"},
      {3, "ABCDEFGHIJKL", "ABCDEFGHIJKL"},
      {0, "ABCDEFGHIJKL", "ABCDEFGHIJKL"},
      {111, "ABCDEFGHIJKL", "ABCDEFGHIJKL"},
  };
  for (const Case& c : cases) EXPECT_EQ(format(1, c.maker, 0, c.source), c.expected) << c.maker << " " << c.source;
}

TEST(CodeFormat, BlanksAreCutThenTheWidthPadded) {
  // ABCDEF is left once the blanks are cut, the full-width one included; the hyphen makes it 7
  // characters, and 9 blanks fill it up to 16.
  EXPECT_EQ(format(1, 1, 16, "ABCDEF   　 "), "ABCDE-F" + std::string(9, ' '));
  EXPECT_EQ(format(2, 1, 10, "ABCDEFGH  "), "ABCDEFGH  ") << "kind 2: no hyphens";
  EXPECT_EQ(format(1, 1, 3, "ABCDEFGHIJKL"), "ABCDE-FGHIJ-KL") << "never cut to the width";
  EXPECT_EQ(format(1, 1, 0, ""), "");
}

TEST(CodeFormat, TheResultNeverPassesTheWorkingText) {
  std::string long_source(300, 'x');
  EXPECT_EQ(format(2, 0, 0, long_source), std::string(239, 'x'));
  EXPECT_EQ(format(2, 0, 255, "A"), "A" + std::string(238, ' '));
  std::string kanji(120, '\0');
  for (size_t i = 0; i < 120; i += 2) kanji.replace(i, 2, "表");
  // 240 bytes go in, and a cut at 239 would split the last two-byte character, so 119 whole ones
  // stay.
  EXPECT_EQ(format(2, 0, 255, kanji + kanji).size(), 238u) << "cut before half a character";
}

TEST(EngineCp, RoundsDownToTen) {
  EXPECT_EQ(EngineCp(1234), 1230);
  EXPECT_EQ(EngineCp(9), 0);
  EXPECT_EQ(EngineCp(65535), 65530);
  EXPECT_EQ(EngineCp(1230), 1230);
}

}  // namespace
