// Code conversions, checked against the machine's iconv on every character
// that code page 932 maps.
#include "common/util/text/code_convert.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <vector>

#include "common/util/text/code_convert_ops.h"
#include "tests/common/util/text/text_test_util.h"

using texttest::hex;
using texttest::in_place;
using texttest::to_hex;

namespace {

// One conversion through the C library's iconv; nothing when it refuses.
std::optional<std::string> iconv_convert(const char* from, const char* to, std::string_view in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(in.size() * 4 + 8, '\0');
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char* dst = out.data();
  size_t dst_left = out.size();
  size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || src_left != 0) return std::nullopt;
  out.resize(out.size() - dst_left);
  return out;
}

// Every character that code page 932 maps, as the machine's iconv sees it.
const std::vector<std::string>& cp932_characters() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> v;
    for (int b = 0x01; b <= 0xDF; ++b) {
      if (b >= 0x80 && b < 0xA1) continue;
      v.emplace_back(1, static_cast<char>(b));
    }
    for (unsigned char lead : texttest::lead_bytes())
      for (unsigned char trail : texttest::trail_bytes()) {
        std::string c{static_cast<char>(lead), static_cast<char>(trail)};
        if (iconv_convert("CP932", "UTF-8", c)) v.push_back(c);
      }
    return v;
  }();
  return all;
}

TEST(CodeConvert, TheMachineKnowsTheWholeCodePage) {
  ASSERT_TRUE(iconv_convert("CP932", "EUC-JP-MS", "a"));
  EXPECT_GT(cp932_characters().size(), 9500u);
}

std::string jis_of(std::string sjis) {
  SJIS_JIS(sjis.data());
  return sjis;
}

TEST(SjisJis, ConvertsKnownCharacters) {
  EXPECT_EQ(jis_of(hex("8140")), hex("2121"));
  EXPECT_EQ(jis_of(hex("889F")), hex("3021"));
  EXPECT_EQ(jis_of(hex("E040")), hex("5F21"));
  EXPECT_EQ(jis_of("ab"), "ab");
  EXPECT_EQ(jis_of(hex("8820")), hex("8820"));  // malformed: left alone
  EXPECT_EQ(in_place(JIS_SJIS, hex("21215E215F21")), hex("81409F9FE040"));
  EXPECT_EQ(in_place(JIS_SJIS, hex("212141")), hex("814041"));  // a last odd byte stays
}

// Row r and cell c of the JIS table are character (r - 1) * 94 + (c - 1) in
// Shift-JIS order: 188 to a lead byte, 0x7F skipped among the trail bytes.
TEST(SjisJis, EveryRowAndCellBothWays) {
  auto leads = texttest::lead_bytes();
  auto trails = texttest::trail_bytes();
  for (int row = 1; row <= 114; ++row)  // 94 JIS rows and the 20 user-defined rows
    for (int cell = 1; cell <= 94; ++cell) {
      int index = (row - 1) * 94 + (cell - 1);
      std::string sjis{static_cast<char>(leads[index / 188]), static_cast<char>(trails[index % 188])};
      std::string jis{static_cast<char>(0x20 + row), static_cast<char>(0x20 + cell)};
      ASSERT_EQ(jis_of(sjis), jis) << row << "," << cell;
      ASSERT_EQ(in_place(JIS_SJIS, jis), sjis) << row << "," << cell;
    }
}

std::string to_euc(const std::string& s) { return in_place(cnvSJIS2EUC, s, 2 * s.size() + 1); }
std::string from_euc(const std::string& s) { return in_place(cnvEUC2SJIS, s); }

TEST(Euc, ConvertsKanaThroughSingleShiftBothWays) {
  EXPECT_EQ(to_euc("aｱ漢ﾞ"), "a" + hex("8EB1") + hex("B4C1") + hex("8EDE"));
  EXPECT_EQ(from_euc("a" + hex("8EB1") + hex("B4C1") + hex("8EDE")), "aｱ漢ﾞ");
  EXPECT_EQ(to_euc(""), "");
  EXPECT_EQ(to_euc("a\x88"), "a\x88");  // a lead byte without its trail byte stays
  EXPECT_EQ(from_euc("a\xB4"), "a\xB4");
  EXPECT_EQ(from_euc(hex("B461") + "b"), hex("B461") + "b");  // no NUL out of a broken pair
  EXPECT_EQ(to_euc(hex("EB40")), hex("A2AE"));                // unassigned row: 〓
}

// Every mapped character: our EUC-JP reads as the same character as the
// Shift-JIS did, and is byte for byte iconv's wherever iconv keeps the code.
TEST(Euc, MatchesIconvOnEveryMappedCharacter) {
  size_t byte_equal = 0;
  for (const auto& c : cp932_characters()) {
    std::string euc = to_euc(c);
    auto as_unicode = iconv_convert("CP932", "UTF-8", c);
    auto ours_unicode = iconv_convert("EUC-JP-MS", "UTF-8", euc);
    ASSERT_TRUE(ours_unicode) << to_hex(c) << " -> " << to_hex(euc);
    ASSERT_EQ(*ours_unicode, *as_unicode) << to_hex(c) << " -> " << to_hex(euc);
    auto theirs = iconv_convert("CP932", "EUC-JP-MS", c);
    if (theirs && iconv_convert("EUC-JP-MS", "CP932", *theirs) == c) {
      EXPECT_EQ(euc, *theirs) << to_hex(c);
      ++byte_equal;
    }
    // And back: the same character (the NEC-selected copy of the IBM rows
    // comes back as the IBM row, as iconv does).
    auto back = iconv_convert("CP932", "UTF-8", from_euc(euc));
    ASSERT_EQ(back, as_unicode) << to_hex(c);
  }
  EXPECT_GT(byte_equal, 9000u);
}

TEST(Euc, ReadsEveryEucCharacterThatHasAShiftJisForm) {
  std::vector<std::string> all;
  for (int a = 0xA1; a <= 0xFE; ++a)
    for (int b = 0xA1; b <= 0xFE; ++b) {
      all.push_back({static_cast<char>(a), static_cast<char>(b)});
      all.push_back({'\x8F', static_cast<char>(a), static_cast<char>(b)});
    }
  for (int k = 0xA1; k <= 0xDF; ++k) all.push_back({'\x8E', static_cast<char>(k)});
  size_t checked = 0;
  for (const auto& e : all) {
    auto sjis = iconv_convert("EUC-JP-MS", "CP932", e);
    if (!sjis) continue;
    ++checked;
    ASSERT_EQ(iconv_convert("CP932", "UTF-8", from_euc(e)), iconv_convert("EUC-JP-MS", "UTF-8", e)) << to_hex(e);
  }
  EXPECT_GT(checked, 9000u);
}

TEST(Euc, RoundTripsAsciiAndJis0208) {
  std::string text = "Part No. 12-345 ｶﾞｽｹｯﾄ 純正部品　（株）";
  EXPECT_EQ(from_euc(to_euc(text)), text);
}

std::string from_utf8(const std::string& utf8) {
  DWORD size = 99;
  EXPECT_EQ(ConvUtf8toSJis(utf8.c_str(), nullptr, &size), 1);
  std::vector<char> out(size, '\x7F');
  DWORD length = 99;
  EXPECT_EQ(ConvUtf8toSJis(utf8.c_str(), out.data(), &length), 1);
  EXPECT_EQ(length + 1, size);
  return std::string(out.data(), length);
}

TEST(Utf8, ReportsTheSizeThenConverts) {
  EXPECT_EQ(from_utf8(""), "");
  EXPECT_EQ(from_utf8("abc"), "abc");
  EXPECT_EQ(from_utf8("\xE6\xBC\xA2\xE5\xAD\x97"), "漢字");
}

// Code page 932, not plain Shift-JIS: 0x5C and 0x7E stay ASCII, the wave
// dash is 0x81 0x60, the NEC and IBM rows and the user area are mapped.
TEST(Utf8, UsesCodePage932) {
  EXPECT_EQ(from_utf8("\\~"), "\\~");
  EXPECT_EQ(from_utf8("\xEF\xBD\x9E"), hex("8160"));  // U+FF5E
  EXPECT_EQ(from_utf8("\xE3\x80\x9C"), hex("8160"));  // U+301C, the JIS spelling
  EXPECT_EQ(from_utf8("\xE2\x91\xA0"), hex("8740"));  // ①
  EXPECT_EQ(from_utf8("\xE9\xAB\x99"), hex("FBFC"));  // 髙
  EXPECT_EQ(from_utf8("\xEE\x80\x80"), hex("F040"));  // U+E000
  EXPECT_EQ(from_utf8("\xC2\xA5"), "\\");             // yen sign
}

TEST(Utf8, UnmappedAndMalformedInputBecomesQuestionMarks) {
  EXPECT_EQ(from_utf8("a\xF0\x9F\x98\x80"
                      "b"),
            "a?b");  // outside the BMP
  EXPECT_EQ(from_utf8("a\xC3\xA9"
                      "b"),
            "a?b");  // é has no Shift-JIS form
  EXPECT_EQ(from_utf8("a\xFF"
                      "b"),
            "a?b");
  EXPECT_EQ(from_utf8("a\xE6\xBC"), "a?");      // cut short
  EXPECT_EQ(from_utf8("\xED\xA0\x80"), "???");  // a surrogate
  EXPECT_EQ(from_utf8("\xC0\xAF"), "??");       // overlong
}

TEST(Utf8, MatchesIconvOnEveryMappedCharacter) {
  for (const auto& c : cp932_characters()) {
    if (c == "\n") continue;
    auto utf8 = iconv_convert("CP932", "UTF-8", c);
    ASSERT_TRUE(utf8);
    ASSERT_EQ(yorb::text::utf8_to_sjis(*utf8), iconv_convert("UTF-8", "CP932", *utf8)) << to_hex(c);
  }
}

TEST(Hex, BytesToDigitsAndBack) {
  char buf[16] = "\x0A\xFF";
  HexToStr(buf, 2);
  EXPECT_STREQ(buf, "0AFF");
  StrToHex(buf, 4);
  EXPECT_EQ(buf[0], '\x0A');
  EXPECT_EQ(buf[1], '\xFF');
  char empty[4] = "xy";
  HexToStr(empty, 0);
  EXPECT_STREQ(empty, "");
  char lower[8] = "0aff1";  // lower case is read; a last odd digit is ignored
  StrToHex(lower, 5);
  EXPECT_EQ(std::string(lower, 3),
            "\x0A\xFF"
            "f");
}

TEST(Hex, AllByteValuesRoundTrip) {
  char buf[2 * 255 + 1];
  for (int i = 0; i < 255; ++i) buf[i] = static_cast<char>(i + 1);
  HexToStr(buf, 255);
  EXPECT_EQ(std::string(buf, 4), "0102");
  StrToHex(buf, 255 - 1);
  for (int i = 0; i < 127; ++i) ASSERT_EQ(static_cast<unsigned char>(buf[i]), i + 1);
}

std::string url_encode(const std::string& t) {
  std::vector<char> out(3 * t.size() + 1);
  UrlEnCode(t.c_str(), out.data());
  return out.data();
}

std::string url_decode(const std::string& t) {
  std::vector<char> out(t.size() + 1);
  UrlDeCode(t.c_str(), out.data());
  return out.data();
}

TEST(Url, EncodesForForms) {
  EXPECT_EQ(url_encode("a b\t.-_*Z9"), "a+b%09.-_%2AZ9");
  EXPECT_EQ(url_encode("漢"), "%8A%BF");
  EXPECT_EQ(url_encode(std::string(5000, 'a')).size(), 4096u);
}

TEST(Url, DecodesWhatItEncoded) {
  const std::string text = "品番 A-1/2?x=ｱ&y=%";
  EXPECT_EQ(url_decode(url_encode(text)), text);
  EXPECT_EQ(url_decode("%2a+%zz%4"), "* %zz%4");
  EXPECT_EQ(url_decode("a%00b"), "a%00b");
}

}  // namespace
