// Stored-text coding: the scrambler, the width map and the whole write and
// read path of a text field, as R77140 runs it around the database.
#include "common/util/text/stored_text.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/util/text/sjis_scan.h"
#include "common/util/text/width.h"
#include "common/util/text/width_ops.h"
#include "shared/stored_text_coding.h"
#include "tests/common/util/text/text_test_util.h"

using texttest::hex;
using texttest::in_place;
using texttest::to_hex;

namespace {

std::string code(const std::string& t) {
  std::vector<char> out(t.size() + 1, '\x7F');
  Codeing(t.c_str(), out.data());
  return std::string(out.data());
}

std::string decode(const std::string& t) {
  std::vector<char> out(t.size() + 1, '\x7F');
  Decodeing(t.c_str(), out.data());
  return std::string(out.data());
}

std::string width_map(const std::string& t) { return in_place(KanaCoding, t); }

// The value column of a char(n) field: widened (the stored widening, which
// keeps a byte without a full-width form in a cell), padded, scrambled.
std::string write_value(const std::string& field, size_t n) {
  std::string wide = yorb::text::widen_mix(field);
  while (wide.size() < 2 * n) wide += hex("8140");
  return code(wide);
}

// The partner column: the scrambled width map, padded by the database with
// ASCII blanks to n characters.
std::string write_partner(const std::string& field, size_t n) {
  std::string map = code(width_map(field));
  if (map.size() < n) map.append(n - map.size(), ' ');
  return map;
}

// Reading the row back into a field of n bytes.
std::string read_field(const std::string& value, const std::string& partner, size_t n) {
  std::string full = decode(value);
  std::vector<char> field(n + 1, '\0');
  Decodeing(partner.c_str(), field.data());
  KanaDecoding(full.c_str(), field.data());
  return field.data();
}

// What reading gives: the text followed by full-width blanks up to the
// field's width (one ASCII blank for an odd last byte).
std::string padded(const std::string& text, size_t n) {
  std::string out = text;
  while (out.size() + 2 <= n) out += hex("8140");
  if (out.size() < n) out += ' ';
  return out;
}

TEST(StoredText, TheStepIsWithinItsLimit) {
  EXPECT_LT('0' + StoredTextScrambleStep, 0x40);
  EXPECT_LT('1' + StoredTextScrambleStep, 0x40);
  EXPECT_EQ(StoredTextScrambleStep, 11);  // a stored format: it never changes
}

TEST(StoredText, EmptyTextsStayEmpty) {
  EXPECT_EQ(code(""), "");
  EXPECT_EQ(decode(""), "");
  EXPECT_EQ(width_map(""), "");
  EXPECT_EQ(in_place(RowArrange, ""), "");
}

TEST(Codeing, KeepsLeadBytesAndRoundTripsFullWidthText) {
  std::string text = "ＡＢ";
  std::string scrambled = code(text);
  ASSERT_EQ(scrambled.size(), 4u);
  EXPECT_EQ(scrambled[0], text[0]);
  EXPECT_EQ(scrambled[2], text[2]);
  EXPECT_NE(scrambled, text);
  EXPECT_EQ(decode(scrambled), text);
  // Pinned: the stored form of "ＡＢ" and of a width map.
  EXPECT_EQ(to_hex(scrambled), "826B826C");
  EXPECT_EQ(code("1001"), "<;;<");
}

TEST(Codeing, KeepsALoneLeadByteAtTheEnd) {
  EXPECT_EQ(code("Ａ\x88"), code("Ａ") + "\x88");
  char text[] = "ab";
  Codeing(text, text);  // in place
  EXPECT_EQ(decode(text), "ab");
}

// Every trail byte behind every lead byte: scrambled, the character keeps
// its lead byte and gets a trail byte again, and comes back unchanged.
TEST(Codeing, EveryDoubleByteCharacterRoundTrips) {
  for (unsigned char lead : texttest::lead_bytes())
    for (unsigned char trail : texttest::trail_bytes()) {
      std::string c{static_cast<char>(lead), static_cast<char>(trail)};
      std::string s = code(c);
      ASSERT_EQ(s[0], c[0]);
      ASSERT_TRUE(yorb::text::is_trail_byte(static_cast<unsigned char>(s[1]))) << to_hex(c);
      ASSERT_EQ(decode(s), c) << to_hex(c);
    }
}

// The stored form never holds a single-byte quote, backslash or NUL, and the
// scrambled form of a prefix is a prefix of the scrambled text.
TEST(Codeing, StoredFormsAreSafeAndPrefixesStayPrefixes) {
  std::string text = "ｱｲｳ'\\%_漢字ソ表ポ\tab";
  std::string wide = yorb::text::widen_mix(text);
  std::string stored = code(wide);
  ASSERT_EQ(stored.size(), wide.size());
  for (yorb::text::SjisScanner s(stored); !s.done(); s.next()) ASSERT_TRUE(s.is_double()) << s.pos();
  for (size_t cut = 0; cut <= wide.size(); cut += 2) EXPECT_EQ(code(wide.substr(0, cut)), stored.substr(0, cut));
}

TEST(KanaCoding, MapsSingleAndDoubleBytes) {
  EXPECT_EQ(width_map("aＡa"), "1001");
  EXPECT_EQ(width_map("ｱ漢字"), "10000");
  // Regression: a lead byte that ends the text wrote "00" over the terminator.
  EXPECT_EQ(width_map("a\x88"), "11");
}

TEST(KanaDecoding, RebuildsTheTextInItsOwnWidths) {
  std::string map = "1001";
  std::vector<char> buf(map.begin(), map.end());
  buf.push_back('\0');
  KanaDecoding("ＡＡＡ", buf.data());
  EXPECT_STREQ(buf.data(), "AＡA");
}

// Regression: with one byte of the map left and a two-byte character to
// copy, the character ran past the map.
TEST(KanaDecoding, NeverWritesPastTheMap) {
  std::vector<char> buf = {'1', 'x', 'x', 'x', '\0', '\x7F'};
  KanaDecoding("ＡＢ漢", buf.data());
  EXPECT_EQ(std::string(buf.data()), "AＢ ");  // no room for 漢, no single-byte form
  EXPECT_EQ(buf[5], '\x7F');
  std::vector<char> short_full = {'0', '0', '0', '0', '\0'};
  KanaDecoding("Ａ", short_full.data());  // the full text runs out first
  EXPECT_STREQ(short_full.data(), "Ａ");
  // The rest of the map stays as it was behind the text's end.
  EXPECT_EQ(std::string(short_full.data(), short_full.size()), std::string("Ａ") + '\0' + "0" + '\0');
  // The full text ends inside a character: no second byte to copy, and no
  // single-byte form of a lone first byte.
  std::vector<char> cut_full = {'0', '0', '0', '0', '1', '1', '\0'};
  KanaDecoding("Ａ\x82", cut_full.data());
  EXPECT_EQ(std::string(cut_full.data(), cut_full.size()), std::string("Ａ ") + '\0' + "11" + '\0');
}

TEST(StoredText, ThreeLettersInACharFiveField) {
  std::string value = write_value("abc", 5);
  EXPECT_EQ(decode(value), "ａｂｃ　　");
  std::string partner = write_partner("abc", 5);
  EXPECT_EQ(decode(partner.substr(0, 3)), "111");
  EXPECT_EQ(read_field(value, partner, 5), "abc" + hex("8140"));
  EXPECT_EQ(read_field(write_value("abc", 6), write_partner("abc", 6), 6), "abc" + hex("8140") + " ");
}

// The write and read path over every lead byte with every trail byte,
// between single-byte letters, kana and a tab.
TEST(StoredText, EveryCharacterSurvivesTheWriteAndReadPath) {
  for (unsigned char lead : texttest::lead_bytes())
    for (unsigned char trail : texttest::trail_bytes()) {
      std::string field = std::string("a") + static_cast<char>(lead) + static_cast<char>(trail) + "ｶ\t";
      const size_t n = 10;
      ASSERT_EQ(read_field(write_value(field, n), write_partner(field, n), n), padded(field, n)) << to_hex(field);
    }
}

TEST(StoredText, EverySingleByteSurvivesTheWriteAndReadPath) {
  for (int b = 1; b < 256; ++b) {
    if (yorb::text::is_lead_byte(static_cast<unsigned char>(b))) continue;
    std::string field = std::string("x") + static_cast<char>(b) + "y";
    ASSERT_EQ(read_field(write_value(field, 4), write_partner(field, 4), 4), padded(field, 4)) << b;
  }
}

std::string char_gene(const std::string& name, BYTE width) {
  std::vector<char> out(2 * width + 1, '\x7F');
  EXPECT_EQ(CharGene(name.c_str(), out.data(), width), out.data());
  return out.data();
}

TEST(CharGene, GivesTheStoredFormOfAName) {
  EXPECT_EQ(char_gene("abc", 5), code("ａｂｃ　　"));
  EXPECT_EQ(char_gene("abc", 2), code("ａｂ"));
  EXPECT_EQ(char_gene("ab漢", 3), code("ａｂ　"));  // the split kanji became a blank
  EXPECT_EQ(char_gene("", 0), "");
  // A malformed name ending in a lead byte still fits its buffer.
  EXPECT_EQ(char_gene("a\x88", 2).size(), 4u);
}

TEST(RowArrange, PreparesAnArrayTextForCutting) {
  EXPECT_EQ(in_place(RowArrange, "{abc,\"d e\"}"), "abc,d e,");
  EXPECT_EQ(in_place(RowArrange, "{\x83{,\x83}}"), "\x83{,\x83},");
  // A quote as a second byte stays; a lead byte that ends the text stays alone.
  EXPECT_EQ(in_place(RowArrange, "{\"\x83\"\"}"), "\x83\",");
  EXPECT_EQ(in_place(RowArrange, "{a}\x83"), "a,\x83");
}

}  // namespace
