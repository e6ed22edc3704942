// The JIS X 0208 table cell by cell against Python's iso2022_jp codec, and
// the ISO-2022-JP form of texts against the same codec's encoder.
#include "platform/codepage/jis_x0208.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace cp = platform::codepage;

namespace {

std::string hex_of(std::string_view bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", b);
    out += two;
  }
  return out;
}

std::string python(const std::string& script) {
  std::string out;
  if (FILE* p = ::popen(("/usr/bin/python3 -c '" + script + "'").c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// The Shift-JIS code of a row and cell (1 to 94 each).
uint16_t sjis_of(int row, int cell) {
  int lead = (row + 1) / 2 + (row <= 62 ? 0x80 : 0xC0);
  int trail = row % 2 ? cell + 0x3F + (cell >= 64 ? 1 : 0) : cell + 0x9E;
  return static_cast<uint16_t>(lead << 8 | trail);
}

TEST(JisX0208, EveryCellAgreesWithPythonsIso2022JpCodec) {
  // One character per cell, row by row: "1" where the codec decodes it.
  const std::string known = python(
      "import sys\n"
      "for r in range(1, 95):\n"
      "  for c in range(1, 95):\n"
      "    try:\n"
      "      (b\"\\x1b$B\" + bytes([r + 32, c + 32]) + b\"\\x1b(B\").decode(\"iso2022_jp\")\n"
      "      sys.stdout.write(\"1\")\n"
      "    except UnicodeDecodeError:\n"
      "      sys.stdout.write(\"0\")\n");
  ASSERT_EQ(known.size(), 94u * 94u);
  int differ = 0, defined = 0;
  std::string first;
  for (int row = 1; row <= 94; ++row) {
    for (int cell = 1; cell <= 94; ++cell) {
      bool expected = known[(row - 1) * 94 + (cell - 1)] == '1';
      defined += expected;
      if (cp::in_jis_x0208(sjis_of(row, cell)) != expected) {
        ++differ;
        if (first.size() < 200) first += " " + std::to_string(row) + "-" + std::to_string(cell);
      }
    }
  }
  EXPECT_EQ(defined, 6879);
  EXPECT_EQ(differ, 0) << "cells that differ:" << first;
}

TEST(JisX0208, Iso2022JpFormEqualsPythonsEncoder) {
  struct Case {
    std::string sjis;
    const char8_t* utf8;  // nullptr: no ISO-2022-JP form
  };
  const Case cases[] = {
      {"ab.csv", u8"ab.csv"},
      {"見積書 (2).csv", u8"見積書 (2).csv"},
      {"俔俟.txt", u8"俔俟.txt"},  // row 48
      {"腕", u8"腕"},                // the last cell of row 47
      {"\xFB\xFC\x8B\xB4.csv", nullptr},  // 髙 (IBM extension)
      {"\x87\x40", nullptr},              // ① (NEC row 13)
      {"\xB6\xC5", nullptr},              // half-width kana
      {"\x88\x9F", u8"亜"},
      {std::string("x\x88", 2), nullptr},  // a cut character
  };
  for (const Case& c : cases) {
    auto got = cp::to_iso2022jp(c.sjis);
    if (!c.utf8) {
      EXPECT_FALSE(got.has_value()) << c.sjis;
      continue;
    }
    const std::string utf8 = reinterpret_cast<const char*>(c.utf8);
    ASSERT_TRUE(got.has_value()) << hex_of(utf8);
    // The text goes to the codec as the hexadecimal of its UTF-8 bytes.
    std::string hex = python("import sys; sys.stdout.write(bytes.fromhex(\"" + hex_of(utf8) +
                             "\").decode(\"utf-8\").encode(\"iso2022_jp\").hex())");
    std::string mine = hex_of(*got);
    EXPECT_EQ(mine, hex) << hex_of(utf8);
  }
}

}  // namespace
