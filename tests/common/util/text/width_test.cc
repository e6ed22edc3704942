// Width conversion: the widening and narrowing pairs and their round trips.
#include "common/util/text/width.h"

#include <gtest/gtest.h>

#include "common/util/text/sjis_scan.h"
#include "common/util/text/stored_cells.h"
#include "common/util/text/width_ops.h"
#include "tests/common/util/text/text_test_util.h"

using texttest::hex;
using texttest::in_place;

namespace {

std::string widen(const std::string& t) { return in_place(SbcsDbcs, t, 2 * t.size() + 1); }
std::string widen_mix(const std::string& t) { return in_place(SbcsDbcsMix, t, 2 * t.size() + 1); }
std::string widen_mix_ex(const std::string& t) { return in_place(SbcsDbcsMixEx, t, 2 * t.size() + 1); }
std::string narrow(const std::string& t) { return in_place(DbcsSbcs, t); }
std::string small_to_large(const std::string& t) { return in_place(SMKALAKA, t); }

TEST(Width, EmptyTextsStayEmpty) {
  EXPECT_EQ(widen(""), "");
  EXPECT_EQ(widen_mix(""), "");
  EXPECT_EQ(widen_mix_ex(""), "");
  EXPECT_EQ(narrow(""), "");
  EXPECT_EQ(small_to_large(""), "");
  EXPECT_EQ(Marumoji(""), 0);
}

TEST(SbcsDbcs, WidensEveryByteUntilOneHasNoFullWidthForm) {
  EXPECT_EQ(widen("abc"), "ａｂｃ");
  EXPECT_EQ(widen("ｱ1 "), "ア１　");
  EXPECT_EQ(widen("漢a"), "");
  EXPECT_EQ(widen("ab\tc"), "ａｂ");
}

TEST(SbcsDbcsMix, WidensSingleBytesAndKeepsDoubleBytes) {
  EXPECT_EQ(widen_mix("a漢ｱ"), "ａ漢ア");
  EXPECT_EQ(widen_mix("\\~\"'`"), "￥￣”’｀");
  EXPECT_EQ(widen_mix("ｶﾞｳﾞ"), "カ゛ウ゛");
  // A lead byte that ends the text is copied alone.
  EXPECT_EQ(widen_mix("a\x88"), "ａ\x88");
}

// A letter, a kanji and a half-width katakana give six bytes; a tab (or
// any single byte without a full-width form) ends the result there.
TEST(SbcsDbcsMix, EndsTheTextAtAByteWithoutAFullWidthForm) {
  EXPECT_EQ(widen_mix("A\x8A\xBF\xB1"), "Ａ漢ア");
  EXPECT_EQ(widen_mix("A\x8A\xBF\xB1\tB"), "Ａ漢ア");
  EXPECT_EQ(widen_mix("A\tB"), "Ａ");
  for (int b : {0x01, 0x09, 0x1F, 0x7F, 0x80, 0xA0, 0xFD, 0xFE, 0xFF}) {
    SCOPED_TRACE(b);
    EXPECT_EQ(widen_mix("0446" + std::string(1, static_cast<char>(b)) + "9"), "０４４６");
    EXPECT_EQ(widen_mix_ex("0446" + std::string(1, static_cast<char>(b)) + "9"), "０４４６");
  }
  // A double-byte character whose second byte is such a value stays.
  EXPECT_EQ(widen_mix("a\x83\x80" "b"), "ａ\x83\x80ｂ");
}

// The stored form keeps what follows such a byte: it takes a reserved cell
// of row 0x85 that narrowing turns back into the byte.
TEST(StoredWidening, KeepsTheRestOfTheTextAfterAControlByte) {
  EXPECT_EQ(yorb::text::widen_mix("a\tb"), "ａ" + hex("8549") + "ｂ");
  EXPECT_EQ(narrow(yorb::text::widen_mix("a\tb\x7F\x80\xA0\xFD\xFE\xFF\x01\x1F")),
            "a\tb\x7F\x80\xA0\xFD\xFE\xFF\x01\x1F");
  // The product renders stored texts with the same cells.
  for (int b = 1; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    if (!yorb::text::has_no_full_width(c)) continue;
    const uint16_t cell = yorb::text::stored_cell(c);
    EXPECT_EQ(yorb::text::widen_mix(std::string(1, static_cast<char>(c))),
              std::string({static_cast<char>(cell >> 8), static_cast<char>(cell & 0xFF)}))
        << b;
  }
}

TEST(Width, EverySingleByteNarrowsBackToItself) {
  for (int b = 1; b < 256; ++b) {
    if (yorb::text::is_lead_byte(static_cast<unsigned char>(b))) continue;
    std::string single(1, static_cast<char>(b));
    std::string wide = yorb::text::widen_mix(single);
    ASSERT_EQ(wide.size(), 2u) << b;
    EXPECT_TRUE(yorb::text::is_lead_byte(wide[0])) << b;
    EXPECT_EQ(narrow(wide), single) << b;
  }
}

TEST(Width, HalfWidthTextWidensAndNarrowsBack) {
  const std::string text = "ﾔﾏﾀﾞ ﾀﾛｳ-123 (ABC) ｶﾞｯﾂ ﾎﾟﾝﾌﾟ";
  EXPECT_EQ(narrow(widen_mix(text)), text);
}

TEST(SbcsDbcsMixEx, JoinsVoicedKanaAndContractsCompanyForms) {
  EXPECT_EQ(widen_mix_ex("ｶﾞ"), "ガ");
  EXPECT_EQ(widen_mix_ex("ﾎﾟﾊﾞ"), "ポバ");
  EXPECT_EQ(widen_mix_ex("ｳﾞ"), "ウ゛");
  EXPECT_EQ(widen_mix_ex("ｱﾞ"), "ア゛");
  EXPECT_EQ(widen_mix_ex("(有)ﾔﾏﾀﾞ"), hex("878B") + "ヤマダ");
  EXPECT_EQ(widen_mix_ex("（株）ｶﾌﾞ(株)"), hex("878A") + "カブ（株）");
  EXPECT_EQ(widen_mix_ex("(有)(株)"), hex("878B") + hex("878A"));
  // Where SbcsDbcsMix ends the text, so does SbcsDbcsMixEx: nothing behind
  // a control byte is joined or contracted.
  EXPECT_EQ(widen_mix_ex("ｶﾞ\x1a(株)"), "ガ");
  EXPECT_EQ(widen_mix_ex("(株\t)ｶ"), "（株");
  EXPECT_EQ(widen_mix_ex("ｶ\x7fﾞ"), "カ");
}

// Regression: the walk position was 8 bits wide and wrapped past 255 bytes.
TEST(SbcsDbcsMixEx, ConvertsTextsLongerThan255Bytes) {
  std::string text(300, 'a');
  text += "ｶﾞ(株)";
  std::string expected;
  for (int i = 0; i < 300; ++i) expected += "ａ";
  expected += "ガ" + hex("878A");
  EXPECT_EQ(widen_mix_ex(text), expected);
}

TEST(DbcsSbcs, SplitsVoicedKanaAndNarrowsWhatHasASingleByteForm) {
  EXPECT_EQ(narrow("が"), "ｶﾞ");
  EXPECT_EQ(narrow("ガ"), "ｶﾞ");
  EXPECT_EQ(narrow("ぽ"), "ﾎﾟ");
  EXPECT_EQ(narrow("　"), " ");
  EXPECT_EQ(narrow("漢字"), "漢字");
  EXPECT_EQ(narrow("ヴ"), "ヴ");
  EXPECT_EQ(narrow("やまだ　タロウ－１"), "ﾔﾏﾀﾞ ﾀﾛｳ-1");
  EXPECT_EQ(narrow("ー"), "ｰ");
}

TEST(SMKALAKA, MakesSmallKanaLarge) {
  EXPECT_EQ(small_to_large("ｧｨｩｪｫｬｭｮｯ"), "ｱｲｳｴｵﾔﾕﾖﾂ");
  EXPECT_EQ(small_to_large("ｰAbｶ"), "ｰAbｶ");
}

// Regression: the bytes were replaced one by one, so a trail byte 0xAF (け
// is 0x82 0xAF) became 0xC2 and the character turned into another (つ).
TEST(SMKALAKA, LeavesDoubleByteCharactersAlone) {
  EXPECT_EQ(hex("82AF"), "け");
  EXPECT_EQ(small_to_large("けｯ"), "けﾂ");
  EXPECT_EQ(small_to_large(hex("88A7")), hex("88A7"));
}

TEST(Marumoji, GivesTheNumberOfACircledCharacter) {
  struct Case {
    std::string text;
    short expected;
  } cases[] = {
      {"①", 1},          {"⑳", 20},         {hex("F068"), 1},  {hex("F07B"), 20}, {hex("F07C"), 21},
      {hex("F07E"), 23}, {hex("F080"), 24}, {hex("F09D"), 53}, {hex("F07F"), 0},  {hex("F09E"), 0},
      {"a①", 0},         {"⑤abc", 5},       {hex("87"), 0},    {"漢", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Marumoji(c.text.c_str()), c.expected) << texttest::to_hex(c.text);
}

}  // namespace
