#include "common/comm/mail_header.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "mail_servers.h"

namespace {

namespace yc = yorb::comm;
using mailtest::decode_headers;
using mailtest::json_text;

std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

TEST(MailHeader, TwoAsciiLettersMakeOneWordWithOnePadding) {
  EXPECT_EQ(yc::encoded_header_word("AB"), "=?ISO-2022-JP?B?QUI=?=");
}

TEST(MailHeader, KanjiAreBracketedByTheJisEscapes) {
  std::string jis = yc::sjis_to_iso2022jp("部品No.1");
  EXPECT_EQ(jis.substr(0, 3), "\x1B$B");
  EXPECT_EQ(jis, std::string("\x1B$B\x49\x74\x49\x4A\x1B(BNo.1"));
  EXPECT_EQ(yc::sjis_to_iso2022jp("部品").substr(7), "\x1B(B");
}

TEST(MailHeader, NecAndIbmRowsConvertArithmetically) {
  // ① (NEC special characters, row 13) and 纊 (0xED 0x40, NEC's copy of
  // the IBM extensions), which iconv's ISO-2022-JP refuses.
  EXPECT_EQ(yc::sjis_to_iso2022jp("\x87\x40"), std::string("\x1B$B\x2D\x21\x1B(B"));
  EXPECT_EQ(yc::sjis_to_iso2022jp("\xED\x40"), std::string("\x1B$B\x79\x21\x1B(B"));
}

TEST(MailHeader, LineEndsAndLoneLeadBytes) {
  EXPECT_EQ(yc::sjis_to_iso2022jp("a\nb\r\nc"), "a\r\nb\r\nc");
  EXPECT_EQ(yc::sjis_to_iso2022jp("A\x88"), std::string("A\x1B(B"));
}

TEST(MailHeader, ALongTextStaysWithinTheHeaderLimitAndClosesTwoByteMode) {
  std::string text;
  for (int i = 0; i < 700; ++i) text += "部";
  std::string jis = yc::sjis_to_iso2022jp(text, yc::kHeaderJisLimit);
  // At most 1,021 bytes: the two escapes and 507 characters.
  EXPECT_EQ(jis.size(), 1020u);
  EXPECT_EQ(jis.substr(jis.size() - 3), "\x1B(B");
  EXPECT_EQ((jis.size() - 6) % 2, 0u);
}

// Python's email package decodes what we encode.
TEST(MailHeader, AnIndependentDecoderReadsTheWords) {
  struct Case {
    const char* sjis;
    std::string utf8;
  };
  std::vector<Case> cases = {
      {"AB", "AB"},
      {"部品の見積り", utf8(u8"部品の見積り")},
      // Half-width kana are widened (with their voiced marks) instead of
      // being paired with the byte after them.
      {"ｶﾞｿﾘﾝ ﾀﾝｸ", utf8(u8"ガソリン タンク")},
      {"ﾌﾞﾚｰｷﾊﾟｯﾄﾞ 04465", utf8(u8"ブレーキパッド 04465")},
      {"山田 太郎", utf8(u8"山田 太郎")},
      // Outside JIS X 0208 (NEC row 13, NEC-selected IBM): UTF-8 words.
      {"\x87\x40\xFB\xFC\x8E\x52", utf8(u8"①髙山")},
  };
  // A long text is delivered whole, in words of one line each.
  std::string long_sjis, long8;
  for (int i = 0; i < 700; ++i) long_sjis += "品", long8 += utf8(u8"品");
  cases.push_back({long_sjis.c_str(), long8});
  std::vector<std::string> raw;
  for (const auto& c : cases) raw.push_back(yc::encoded_header_word(c.sjis));
  auto decoded = decode_headers(raw);
  ASSERT_EQ(decoded.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(decoded[i], json_text(cases[i].utf8)) << raw[i];
  for (const std::string& r : raw) {
    for (size_t start = 0, end; start < r.size(); start = end + 2) {
      end = std::min(r.find("\r\n", start), r.size());
      EXPECT_LE(end - start, 76u) << r;
    }
  }
}

}  // namespace
