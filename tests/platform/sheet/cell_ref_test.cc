// Addresses and the reference rewriting of formulas.
#include "platform/sheet/cell_ref.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::sheet;

TEST(CellRef, ColumnLettersBothWays) {
  const std::pair<int, const char*> cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
  for (auto [n, s] : cases) {
    EXPECT_EQ(column_letters(n), s);
    EXPECT_EQ(column_number(s), n);
  }
  EXPECT_EQ(column_letters(0), "");
  EXPECT_EQ(column_letters(16385), "");
  EXPECT_EQ(column_number("XFE"), 0);
  EXPECT_EQ(column_number("A1"), 0);
}

TEST(CellRef, RangesAreNormalised) {
  auto r = parse_range("$C$5:A1");
  ASSERT_TRUE(r);
  EXPECT_EQ(range_name(*r), "A1:C5");
  EXPECT_EQ(absolute_range_name(*r), "$A$1:$C$5");
  EXPECT_FALSE(parse_range("A0"));
  EXPECT_FALSE(parse_range("A1048577"));
  EXPECT_FALSE(parse_range("1:3"));
}

struct ShiftCase {
  const char* name;
  const char* formula;
  int rows, columns;
  const char* expected;
};

class ShiftRelative : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(ShiftRelative, MovesOnlyRelativeParts) {
  const auto& c = GetParam();
  EXPECT_EQ(shift_relative(c.formula, c.rows, c.columns), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShiftRelative,
    ::testing::Values(ShiftCase{"RangeDown", "SUM(B2:B9)", 10, 0, "SUM(B12:B19)"},
                      ShiftCase{"AbsolutePartsStay", "$A$1+A$1+$A1+A1", 2, 1, "$A$1+B$1+$A3+B3"},
                      ShiftCase{"QuotedTextStays", "\"A1\"&A1", 1, 0, "\"A1\"&A2"},
                      ShiftCase{"SheetNamesStay", "'My A1'!B2+Sheet2!C3", 1, 0, "'My A1'!B3+Sheet2!C4"},
                      ShiftCase{"FunctionNamesAndNumbersStay", "LOG10(A1)+1.5E+3", 1, 0, "LOG10(A2)+1.5E+3"},
                      ShiftCase{"AboveTheFirstRow", "A1", -1, 0, "#REF!"},
                      ShiftCase{"DefinedNamesStay", "MyName*2", 5, 5, "MyName*2"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
