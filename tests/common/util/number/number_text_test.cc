/*
 * Checks number text in both directions: DblToStr writes a double into a fixed-width field, and
 * StrToDbl reads a double out of free text. Most formatting cases sit in one table that a single
 * test walks through, with separate tests for values that cannot be shown and for the exact end of
 * the output.
 */
#include "common/util/number/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

struct FieldCase {
  // In the table, 2 groups digits with commas, 3 also blanks trailing decimal zeros, 4 fills with
  // zeros and 8 does so but leaves zero blank. Mode 5 judges zero after rounding: with no decimals
  // 0.4 is blank and 0.999 shows 1.
  uint8_t mode;
  double value;
  // Counts only the places before the point. With decimals the field grows by the point and the
  // digits, so 8 and 2 make 8 + 1 + 2 = 11 characters.
  uint8_t width;
  uint8_t decimals;
  const char* field;
};

// "_" stands for a blank in the expected fields.
const FieldCase kFields[] = {
    {1, 1234.5, 8, 2, "____1234.50"},
    {2, 1234567, 10, 0, "_1,234,567"},
    {2, -1234.5, 8, 2, "__-1,234.50"},
    {2, -123456, 9, 0, "_-123,456"},
    {2, -1234, 6, 0, "-1,234"},
    {2, -123456, 8, 0, "-123,456"},
    {2, 123, 6, 0, "___123"},
    {2, 1234.5, 6, 0, "_1,235"},
    {3, 1234.5, 8, 2, "___1,234.5_"},
    {3, 1234, 8, 2, "___1,234___"},
    {3, 0, 5, 2, "____0___"},
    {3, 100.1, 5, 2, "__100.1_"},
    {4, 123, 6, 0, "000123"},
    {4, 1.5, 4, 2, "0001.50"},
    {4, 0, 4, 1, "0000.0"},
    {1, 0, 6, 2, "_____0.00"},
    {5, 0, 6, 2, "_________"},
    {1, -0.05, 4, 2, "__-0.05"},
    {1, 0.004, 4, 2, "___0.00"},
    {1, -0.004, 4, 2, "___0.00"},
    {5, 0.004, 4, 2, "_______"},
    {1, 0.999, 3, 0, "__1"},
    {5, 0.999, 3, 0, "__1"},
    {5, 0.4, 3, 0, "___"},
    {6, 0, 6, 0, "______"},
    {7, 0.001, 4, 2, "_______"},
    {8, 12, 5, 0, "00012"},
    {8, 0, 5, 0, "_____"},
    {0, 42, 4, 0, "__42"},
    {9, 0, 3, 0, "___"},
    {9, 7, 3, 0, "__7"},
    {1, 1e20, 21, 0, "100000000000000000000"},
    {2, 1e9, 13, 0, "1,000,000,000"},
    {1, 7, 0, 0, ""},
    // A value below 1 may drop its leading "0" in a narrow field.
    {1, 0.05, 0, 2, ".05"},
    {1, -0.05, 1, 2, "-.05"},
};

std::string shown(const char* field) {
  std::string s(field);
  for (char& c : s) c = c == '_' ? ' ' : c;
  return s;
}

TEST(DblToStr, FieldsAtWidthsModesAndSigns) {
  for (const auto& c : kFields) {
    char out[64];
    // The fill makes a place that DblToStr leaves unwritten show up in the comparison.
    std::memset(out, '#', sizeof out);
    DblToStr(c.mode, c.value, out, c.width, c.decimals);
    EXPECT_EQ(std::string(out), shown(c.field)) << "mode " << int(c.mode) << " value " << c.value;
  }
}

// A too-wide value fills its field with "*" instead of showing another
// number (the same digits without their head, or without their sign).
TEST(DblToStr, ValueTooWideForItsFieldShowsStars) {
  // The rounded text decides the fit: 99.999 becomes 100.00, six characters for a field of five.
  // 5.05 in three places has no leading zero to drop, unlike 0.05.
  const FieldCase cases[] = {
      {1, 12345, 3, 0, "***"},         {2, -123456, 7, 0, "*******"},
      {2, 1234567, 8, 0, "********"},  {1, -123, 3, 0, "***"},
      {1, 123.456, 2, 2, "*****"},     {4, -1234, 4, 0, "****"},
      {2, 1e9, 12, 0, "************"}, {1, 5.05, 0, 2, "***"},
      {1, 99.999, 2, 2, "*****"},
  };
  for (const auto& c : cases) {
    char out[64];
    DblToStr(c.mode, c.value, out, c.width, c.decimals);
    EXPECT_STREQ(out, c.field) << c.value;
  }
}

TEST(DblToStr, NoNumberShowsStars) {
  char out[16];
  DblToStr(1, std::numeric_limits<double>::quiet_NaN(), out, 4, 1);
  EXPECT_STREQ(out, "******");
  DblToStr(5, -std::numeric_limits<double>::infinity(), out, 3, 0);
  EXPECT_STREQ(out, "***");
}

// The sign uses one of the width's places and the zeros go behind it.
TEST(DblToStr, NegativeZeroFilledKeepsItsSignInFront) {
  char out[16];
  DblToStr(4, -12, out, 6, 0);
  EXPECT_STREQ(out, "-00012");
  DblToStr(8, -1.25, out, 4, 2);
  EXPECT_STREQ(out, "-001.25");
}

TEST(DblToStr, WritesExactlyTheFieldAndItsNul) {
  char out[16];
  std::memset(out, '#', sizeof out);
  DblToStr(2, 1234.5, out, 8, 2);
  EXPECT_EQ(out[11], '\0');
  EXPECT_EQ(out[12], '#');
}

TEST(StrToDbl, ReadsNumbersAsTheCLibraryDoesWithoutCommas) {
  // Commas vanish before parsing, so " ,-1,2" reads as -12. Reading stops at the first character
  // that does not fit, and an unfinished exponent is ignored. Unlike strtod, hexadecimal, "inf"
  // and "nan" give 0.
  const std::pair<const char*, double> cases[] = {
      {"1,234,567.5", 1234567.5},
      {"  -12", -12},
      {"abc", 0},
      {"", 0},
      {"+3.5e2xyz", 350},
      {"1e", 1},
      {"1e+", 1},
      {".5", 0.5},
      {"5.", 5},
      {".", 0},
      {"-", 0},
      {"1,2,3", 123},
      {" ,-1,2", -12},
      {"\t\n 7", 7},
      {"12 34", 12},
      {"0x1A", 0},
      {"inf", 0},
      {"nan", 0},
      {"１２", 0},
      {"金額100", 0},
      {"1.5E-3", 0.0015},
      {"-0", 0},
      {"000123", 123},
      {"2,345.6789", 2345.6789},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(StrToDbl(text), value) << text;
  EXPECT_EQ(StrToDbl("1e999"), HUGE_VAL);
}

TEST(StrToDbl, ReadsNoFurtherThanItsLimit) {
  // The 5 first stands at index 16383 and is not read; one blank less moves it to 16382, the last
  // index that counts.
  std::string text(16383, ' ');
  EXPECT_EQ(StrToDbl((text + "5").c_str()), 0);
  text.pop_back();
  EXPECT_EQ(StrToDbl((text + "5").c_str()), 5);
}

}  // namespace
