// Restoring a fetched text field: what the value column and its partner
// give, read exactly as the exported coding functions read them.
#include "product/tables/stored_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/util/text/stored_text.h"

namespace {

bool lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool trail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// The field as the coding functions give it, step by step: the value and
// the map's first n bytes unscrambled (Decodeing), the map up to its first
// NUL laid into the field, the text rebuilt over it (KanaDecoding), and
// every first byte of a double-byte character that lost its second byte
// made a blank.
std::vector<char> by_the_exports(const std::string& value, const std::string& partner, unsigned n,
                                 std::vector<char> field) {
  std::vector<char> full(value.size() + 1);
  Decodeing(value.c_str(), full.data());
  std::string cut = partner.substr(0, std::min<size_t>(partner.size(), n));
  std::vector<char> map(cut.size() + 1);
  Decodeing(cut.c_str(), map.data());
  const size_t map_len = std::string(map.data()).size();
  std::copy(map.begin(), map.begin() + static_cast<std::ptrdiff_t>(map_len) + 1, field.begin());
  KanaDecoding(full.data(), field.data());
  const size_t len = std::string(field.data()).size();
  for (size_t i = 0; i < len; ++i) {
    if (!lead(static_cast<unsigned char>(field[i]))) continue;
    if (i + 1 < len && trail(static_cast<unsigned char>(field[i + 1])))
      ++i;
    else
      field[i] = ' ';
  }
  return field;
}

std::vector<char> restored(const std::string& value, const std::string& partner, unsigned n,
                           std::vector<char> field) {
  EXPECT_TRUE(tables::restore_text(value.c_str(), partner.c_str(), field.data(), n));
  return field;
}

// A field of n characters with room to spare behind it, filled with a mark:
// every byte is compared, written or not.
std::vector<char> marked_field(unsigned n) { return std::vector<char>(n + 8, '\x7F'); }

std::string scrambled(const std::string& plain) {
  std::vector<char> out(plain.size() + 1);
  Codeing(plain.c_str(), out.data());
  return std::string(out.data(), plain.size());
}

TEST(RestoreText, GivesWhatTheCodingFunctionsGive) {
  const std::string a2 = "\x82\x60";  // full-width A
  struct Case {
    const char* what;
    std::string value, partner;
    unsigned n;
  };
  const Case cases[] = {
      {"padded as the server gives it", scrambled(a2 + a2 + "\x81\x40\x81\x40"), scrambled("10") + "  ", 4},
      {"the value ends before the map: the map's rest stays behind the text", scrambled(a2), scrambled("0011"), 4},
      {"the value ends inside a character", scrambled(a2) + "\x82", scrambled("0000"), 4},
      {"a lead byte and a byte that unscrambles to NUL in the value", "\x82\x0B" + scrambled(a2), scrambled("00"), 4},
      {"a byte that unscrambles to NUL ends the map", scrambled(a2 + a2), scrambled("0") + "\x0B" + scrambled("11"), 4},
      {"the map longer than the field", scrambled(a2 + a2 + a2), scrambled("000000"), 3},
      {"a double-byte character on the map's last byte", scrambled(a2 + "\x88\x9F"), scrambled("100"), 3},
      {"a kanji where the map asks for one byte", scrambled("\x88\x9F" + a2), scrambled("10"), 2},
      {"an empty value", "", scrambled("11"), 2},
      {"an empty map", scrambled(a2), "", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(restored(c.value, c.partner, c.n, marked_field(c.n)),
              by_the_exports(c.value, c.partner, c.n, marked_field(c.n)))
        << c.what;
  }
  // Random bytes, the bytes that matter most often.
  std::mt19937 rng(20261217);
  const unsigned char often[] = {0x0B, 0x81, 0x40, 0x82, 0x60, 0x88, 0x9F, 0xE0, 0xFC, 0x7F, 0x3B, 0x3C, ' ', 'a'};
  auto random_text = [&](size_t len) {
    std::string s;
    for (size_t i = 0; i < len; ++i)
      s += static_cast<char>(rng() % 2 ? often[rng() % sizeof often] : 1 + rng() % 255);
    return s;
  };
  for (int round = 0; round < 20000; ++round) {
    const unsigned n = 1 + rng() % 40;
    const std::string value = random_text(rng() % (2 * n + 4)), partner = random_text(rng() % (n + 4));
    ASSERT_EQ(restored(value, partner, n, marked_field(n)), by_the_exports(value, partner, n, marked_field(n)))
        << "round " << round;
  }
}

TEST(RestoreText, WithoutAPartnerTheFieldIsLeftAlone) {
  std::vector<char> field = marked_field(4);
  EXPECT_FALSE(tables::restore_text(scrambled("\x82\x60").c_str(), nullptr, field.data(), 4));
  EXPECT_EQ(field, marked_field(4));
}

}  // namespace

namespace {

// A byte without a full-width form keeps its place and what follows it:
// the stored value holds it in its cell of row 0x85 (where SbcsDbcsMix
// would end the text), and the text reads back as written.
TEST(StoredValue, KeepsTheRestOfTheTextAfterAByteWithoutAFullWidthForm) {
  for (const char* text : {"A\tB", "0446\x7f" "9", "\x01x\x80y\xA0z\xFD\xFE\xFF", "\x8A\xBF\x1F\x8E\x9A"}) {
    SCOPED_TRACE(text);
    const unsigned n = 12;
    const std::string value = tables::stored_value(text, n, n).value();
    std::vector<char> full(value.size() + 1);
    Decodeing(value.c_str(), full.data());
    EXPECT_NE(std::string(full.data()).find('\x85'), std::string::npos) << "a cell of row 0x85";
    std::vector<char> field(n + 1, '\0');
    ASSERT_TRUE(tables::restore_text(value.c_str(), tables::stored_map(text, n).c_str(), field.data(), n));
    EXPECT_EQ(std::string(field.data()), text);
  }
}

}  // namespace
