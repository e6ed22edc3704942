// Trimming, cutting, replacing, splitting and searching, called as the
// other modules call them.
#include "common/util/text/trim_cut.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/util/text/sjis_scan.h"
#include "tests/common/util/text/text_test_util.h"

using texttest::hex;

namespace {

// Runs the text helpers on literal inputs and compares the bytes they leave, most of them
// Shift-JIS, where the second byte of a character can equal a backslash or another ASCII
// character. The small wrappers own the output buffers, so each case is one input and one expected
// string. The inputs concentrate on the places where a byte-wise routine goes wrong: a character
// across the cut, a match across two characters, a lead byte at the end, and lengths above 65535.
const std::string kFullBlank = hex("8140");

// Returns what stands before the first NUL in out and hands the function's own count back through
// length, so callers can check that the two agree. Cutting never lengthens a text, so size + 1
// bytes are enough.
std::string blank_cut(const std::string& text, int mode, int* length = nullptr) {
  std::vector<char> out(text.size() + 1, '\0');
  int n = BlankCut(0, "caption", text.c_str(), out.data(), static_cast<BYTE>(mode));
  if (length) *length = n;
  return out.data();
}

TEST(BlankCut, RemovesLeadingTrailingOrAllBlanks) {
  struct Case {
    std::string text;
    int mode;
    std::string expected;
  } cases[] = {
      {" " + kFullBlank + " ab c", 1, "ab c"},
      {"ab c " + kFullBlank + "  " + kFullBlank, 2, "ab c"},
      {"山田" + kFullBlank + "太郎", 3, "山田太郎"},
      {" a b ", 3, "ab"},
      {"abc", 1, "abc"},
      // 0x88 0x81 is a character: the 0x81 0x40 it ends in is no blank.
      {hex("888140"), 2, hex("888140")},
      {hex("8881") + " ", 2, hex("8881")},
      // A full-width blank ends a text only as a whole character.
      {"ab" + kFullBlank, 2, "ab"},
  };
  for (const auto& c : cases) {
    // Starts at -1, which no text length equals, so a count that was never set fails.
    int length = -1;
    EXPECT_EQ(blank_cut(c.text, c.mode, &length), c.expected) << texttest::to_hex(c.text) << " mode " << c.mode;
    EXPECT_EQ(length, static_cast<int>(c.expected.size()));
  }
}

TEST(BlankCut, BlanksOnlyGiveAnEmptyTextInEveryMode) {
  for (int mode = 1; mode <= 3; ++mode) {
    int length = -1;
    EXPECT_EQ(blank_cut("  " + kFullBlank + " ", mode, &length), "");
    EXPECT_EQ(length, 0);
  }
}

TEST(BlankCut, WorksInPlaceAndLeavesOutAloneForOtherModes) {
  char text[] = "  abc  ";
  EXPECT_EQ(BlankCut(0, "", text, text, 1), 5);
  EXPECT_STREQ(text, "abc  ");
  // Filled beforehand so that any write in a mode outside 1 to 3 would show.
  char out[8] = "keep";
  EXPECT_EQ(BlankCut(0, "", " x ", out, 4), 4);
  EXPECT_STREQ(out, "keep");
}

TEST(BlankCut, HandlesTextsBeyondSixteenBits) {
  // A length kept in 16 bits would come back as 70000 - 65536 = 4464.
  std::string text(70000, 'a');
  text += "   ";
  int length = 0;
  EXPECT_EQ(blank_cut(text, 2, &length).size(), 70000u);
  EXPECT_EQ(length, 70000);
}

std::string chara_cut(const std::string& text, WORD n) {
  // The 0x7F filler makes missing padding or a missing terminator visible, since a zeroed buffer
  // would hide the latter. CharaCut has to write n + 1 bytes: the width and the NUL.
  std::vector<char> out(n + 1u, '\x7F');
  CharaCut(0, "", text.c_str(), n, out.data());
  EXPECT_EQ(out[n], '\0');
  return std::string(out.data(), n);
}

TEST(CharaCut, CutsOrPadsToExactlyTheWidth) {
  EXPECT_EQ(chara_cut("abcd漢", 5), "abcd ");
  EXPECT_EQ(chara_cut("abc", 5), "abc  ");
  EXPECT_EQ(chara_cut("abcde", 5), "abcde");
  EXPECT_EQ(chara_cut("abcdef", 5), "abcde");
  EXPECT_EQ(chara_cut("ab漢字", 4), "ab漢");
  EXPECT_EQ(chara_cut("abc", 0), "");
  char in_place[8] = "漢字";
  // Source and target are the same buffer. Width 3 holds the first character (2 bytes) and half of
  // the second, so byte 2 becomes a blank.
  CharaCut(0, "", in_place, 3, in_place);
  EXPECT_STREQ(in_place, "漢 ");
  char short_in_place[8] = "ab";
  CharaCut(0, "", short_in_place, 5, short_in_place);
  EXPECT_STREQ(short_in_place, "ab   ");
  char no_text[4] = "xyz";
  // A null text counts as empty and gives blanks over the whole width.
  CharaCut(0, "", nullptr, 2, no_text);
  EXPECT_STREQ(no_text, "  ");
}

// Every width over a text of mixed characters: the cut never leaves half a
// character, and only the byte the split freed becomes a blank.
TEST(CharaCut, NeverSplitsADoubleByteCharacterAtAnyWidth) {
  // 13 bytes in all, so the widths run from 0 to 15 and cover both cutting and padding.
  const std::string text = "aソ表ｱポ漢b字";
  for (WORD n = 0; n <= text.size() + 2; ++n) {
    std::string cut = chara_cut(text, n);
    ASSERT_EQ(cut.size(), n);
    size_t pos = 0;
    while (pos < n && pos < text.size()) {
      size_t w = yorb::text::char_width(text, pos);
      // The next character would cross the cut. At n = 2 the walk stops at pos 1, because the
      // second character needs bytes 1 and 2, and one blank must follow.
      if (pos + w > n) break;
      ASSERT_EQ(cut.compare(pos, w, text, pos, w), 0) << n;
      pos += w;
    }
    EXPECT_EQ(cut.substr(pos), std::string(n - pos, ' ')) << n;
  }
}

std::string chara_rep(const std::string& text, const std::string& search, const std::string& replacement) {
  // Sized for the growth in these cases: "abcab" becomes 7 bytes when each "a" doubles.
  std::vector<char> out(text.size() * 4 + 16);
  CharaRep(0, "", text.c_str(), search.c_str(), replacement.c_str(), out.data());
  return out.data();
}

TEST(CharaRep, ReplacesWholeCharactersOnly) {
  EXPECT_EQ(chara_rep("abcab", "a", "aa"), "aabcaab");
  EXPECT_EQ(chara_rep("abc", "", "x"), "abc");
  EXPECT_EQ(chara_rep("abc", "z", "x"), "abc");
  EXPECT_EQ(chara_rep("株式会社ソ\\", "\\", "/"), "株式会社ソ/");
}

TEST(CharaRep, DoesNotMatchInsideADoubleByteCharacter) {
  // ソ is 0x83 0x5C: its trail byte is no backslash, and ソ followed by ポ
  // holds "\x5C\x83" across two characters.
  EXPECT_EQ(chara_rep("ソ", "\\", "/"), "ソ");
  // The bytes are 83 5C 83 7C, so the searched pair sits at offset 1, astride both characters.
  EXPECT_EQ(chara_rep("ソポ", hex("5C83"), "x"), "ソポ");
  EXPECT_EQ(chara_rep("表示", "\\", "["), "表示");
}

TEST(Separate, CutsAtTheFirstSingleByteDelimiter) {
  char text[] = "a,b,c";
  EXPECT_EQ(Separate(0, "", text, ","), TRUE);
  EXPECT_STREQ(text, "a");
  std::string so = "ソ";
  std::vector<char> buf(so.begin(), so.end());
  buf.push_back('\0');
  EXPECT_EQ(Separate(0, "", buf.data(), "\\"), FALSE);
  EXPECT_EQ(std::string(buf.data()), so);
  char empty[] = "";
  EXPECT_EQ(Separate(0, "", empty, ","), FALSE);
  char path[] = "表\\dir";
  // The text holds no backslash followed by x, yet it is cut, so the delimiter argument is not
  // searched for as one string. The cut comes after the first character, whose trail byte is 0x5C
  // as well.
  EXPECT_EQ(Separate(0, "", path, "\\x"), TRUE);
  EXPECT_STREQ(path, "表");
}

TEST(WildStrStr, MatchesBytesWithAWildcardByte) {
  const char* text = "xxABCDyy";
  EXPECT_EQ(WildStrStr(text, "A?CD", '?'), text + 2);
  EXPECT_EQ(WildStrStr(text, "A?CE", '?'), nullptr);
  EXPECT_EQ(WildStrStr(text, "", '?'), text);
  EXPECT_EQ(WildStrStr("ab", "abc", '?'), nullptr);
  // Eight wildcards fit the eight bytes exactly; one more would run past the end.
  EXPECT_EQ(WildStrStr(text, "????????", '?'), text);
}

TEST(DbcsCheck, TellsWhetherACutWouldSplitACharacter) {
  EXPECT_EQ(DbcsCheck("漢", 1), TRUE);
  EXPECT_EQ(DbcsCheck("漢", 2), FALSE);
  EXPECT_EQ(DbcsCheck("漢", 0), FALSE);
  // Offset 2 lies between the lead byte at 1 and its trail byte at 2.
  EXPECT_EQ(DbcsCheck("a漢b", 2), TRUE);
  EXPECT_EQ(DbcsCheck("a漢b", 3), FALSE);
  EXPECT_EQ(DbcsCheck("ab", 9), FALSE);
  // A lead byte that ends the text counts as two bytes.
  EXPECT_EQ(DbcsCheck("a\x88", 2), TRUE);
}

TEST(DbcsRangeCheck, ReplacesMalformedPairs) {
  struct Case {
    std::string text;
    std::string expected;
    int result;
  } cases[] = {
      {"漢字abc", "漢字abc", 0},     {hex("8820") + "x", "？x", 1}, {hex("887F") + hex("88FD"), "？？", 1},
      {"ab" + hex("88"), "ab?", 1},   // the lone lead byte: no room for two bytes
      {hex("A1B1"), hex("A1B1"), 0},  // single bytes are not examined
  };
  // A bad pair becomes one full-width question mark, also two bytes, so the text keeps its length
  // and can be changed in place. The result is 1 as soon as something was replaced.
  for (const auto& c : cases) {
    std::vector<char> buf(c.text.begin(), c.text.end());
    buf.push_back('\0');
    EXPECT_EQ(DbcsRangeCheck(buf.data()), c.result) << texttest::to_hex(c.text);
    EXPECT_EQ(std::string(buf.data()), c.expected);
  }
}

TEST(DbcsRangeCheck, ChecksLongTexts) {
  std::string text(198, 'a');
  // The bad pair takes offsets 198 and 199, the last two bytes before the NUL.
  text += hex("8810");
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('\0');
  EXPECT_EQ(DbcsRangeCheck(buf.data()), 1);
  EXPECT_EQ(std::string(buf.data() + 198), "？");
}

}  // namespace
