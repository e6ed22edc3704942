// Addresses and the reference rewriting of formulas.
#include "platform/sheet/cell_ref.h"

#include <gtest/gtest.h>

#include "platform/codepage/utf8.h"
#include "platform/sheet/row_shift.h"

namespace {

using namespace platform::sheet;

// Letters count in base 26 without a zero digit: ZZ is 26*26 + 26 = 702, so 703 starts AAA. XFD is
// 24*676 + 6*26 + 4 = 16384, the last column.
TEST(CellRef, ColumnLettersBothWays) {
  const std::pair<int, const char*> cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
  for (auto [n, s] : cases) {
    EXPECT_EQ(column_letters(n), s);
    EXPECT_EQ(column_number(s), n);
  }
  // Out of range gives "" in one direction and 0 in the other; XFE would be column 16385.
  EXPECT_EQ(column_letters(0), "");
  EXPECT_EQ(column_letters(16385), "");
  EXPECT_EQ(column_number("XFE"), 0);
  EXPECT_EQ(column_number("A1"), 0);
}

// The corners are put in order and the $ signs dropped on parsing, so C5:A1 and A1:C5 give the
// same range. absolute_range_name() adds a $ to every part.
TEST(CellRef, RangesAreNormalised) {
  auto r = parse_range("$C$5:A1");
  ASSERT_TRUE(r);
  EXPECT_EQ(range_name(*r), "A1:C5");
  EXPECT_EQ(absolute_range_name(*r), "$A$1:$C$5");
  // Rows run from 1 to 1048576, and both corners need a column: whole rows such as 1:3 are not
  // accepted.
  EXPECT_FALSE(parse_range("A0"));
  EXPECT_FALSE(parse_range("A1048577"));
  EXPECT_FALSE(parse_range("1:3"));
}

struct ShiftCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  const char* formula;
  int rows, columns;
  const char* expected;
};

// Failure output names the case.
void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.name; }

class ShiftRelative : public ::testing::TestWithParam<ShiftCase> {};

// Moves references as copying a formula does: a part behind $ stays, the others move by the given
// rows and columns.
TEST_P(ShiftRelative, MovesOnlyRelativeParts) {
  const auto& c = GetParam();
  EXPECT_EQ(shift_relative(c.formula, c.rows, c.columns), c.expected);
}

// With 2 rows and 1 column, A$1 becomes B$1, $A1 becomes $A3 and A1 becomes B3. LOG10 would be a
// valid cell address, and only the parenthesis after it marks a function. A move above row 1
// leaves #REF! in place of the reference.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShiftRelative,
    ::testing::Values(ShiftCase{"RangeDown", "SUM(B2:B9)", 10, 0, "SUM(B12:B19)"},
                      ShiftCase{"AbsolutePartsStay", "$A$1+A$1+$A1+A1", 2, 1, "$A$1+B$1+$A3+B3"},
                      ShiftCase{"QuotedTextStays", "\"A1\"&A1", 1, 0, "\"A1\"&A2"},
                      ShiftCase{"SheetNamesStay", "'My A1'!B2+Sheet2!C3", 1, 0, "'My A1'!B3+Sheet2!C4"},
                      ShiftCase{"FunctionNamesAndNumbersStay", "LOG10(A1)+1.5E+3", 1, 0, "LOG10(A2)+1.5E+3"},
                      ShiftCase{"AboveTheFirstRow", "A1", -1, 0, "#REF!"},
                      ShiftCase{"DefinedNamesStay", "MyName*2", 5, 5, "MyName*2"},
                      ShiftCase{"OtherSheetsMoveAlongInACopy", "設定!B1*C3+設定!$B$1", 5, 0, "設定!B6*C8+設定!$B$1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two rows inserted at row 3 of the sheet 明細, as the application moves
// the references of a formula on that sheet: only references to it move,
// absolute or not; other sheets' cells, names and texts stay.
struct InsertCase {
  const char* name;
  const char* formula;  // Shift-JIS, like the literals here
  const char* expected;
};

void PrintTo(const InsertCase& c, std::ostream* os) { *os << c.name; }

class InsertOnSheet : public ::testing::TestWithParam<InsertCase> {};

TEST_P(InsertOnSheet, MovesReferencesToThatSheetOnly) {
  using platform::codepage::to_utf8;
  // The callback compares this with the sheet names of a formula converted to UTF-8, so it has to
  // be in the same encoding.
  const std::string own = to_utf8("明細");
  auto rewrite = [&](const FormulaRef& r) -> std::optional<CellRef> {
    // A reference without a sheet name means the sheet the formula stands on.
    bool here = r.sheet.empty() || same_sheet(r.sheet, own);
    // C3 becomes C5 while A2 stays. Whether a part is absolute is not looked at, since an
    // insertion moves the cell itself. The callback returns a cell in every case, so nothing here
    // turns into #REF!.
    return CellRef{here && r.row >= 3 ? r.row + 2 : r.row, r.column};
  };
  // With no callback for ranges, each corner is rewritten by itself: in B2:B9 the first stays and
  // the second becomes B11, so the range grows.
  EXPECT_EQ(rewrite_refs(to_utf8(GetParam().formula), rewrite), to_utf8(GetParam().expected));
}

// Quotes around a sheet name do not affect the comparison but stay in the text, as '明細'!C3 shows.
// References across several sheets or into another workbook are left as written, even where the
// sheet is called 明細.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsertOnSheet,
    ::testing::Values(InsertCase{"OwnCell", "C3*2", "C5*2"},
                      InsertCase{"OtherSheetAbsolute", "設定!$B$1*C3", "設定!$B$1*C5"},
                      InsertCase{"OtherSheetBelow", "設定!B5+明細!B5", "設定!B5+明細!B7"},
                      InsertCase{"AbsoluteAndMixed", "$A$1+A$3+$A4+A2", "$A$1+A$5+$A6+A2"},
                      InsertCase{"Range", "SUM(B2:B9)", "SUM(B2:B11)"},
                      InsertCase{"OtherSheetRange", "SUM(設定!B2:B9)+SUM(B2:B9)", "SUM(設定!B2:B9)+SUM(B2:B11)"},
                      InsertCase{"OtherSheetAbsoluteRange", "SUM(設定!$B$1:$B$9)*C3", "SUM(設定!$B$1:$B$9)*C5"},
                      InsertCase{"QuotedJapaneseWithBlank", "'売上 明細'!C3+'明細'!C3", "'売上 明細'!C3+'明細'!C5"},
                      InsertCase{"QuotedWithQuote", "'It''s'!A9+A9", "'It''s'!A9+A11"},
                      InsertCase{"CaseOfSheetName", "data!A3+DATA!A3", "data!A3+DATA!A3"},
                      InsertCase{"Names", "税率*C3+_rate", "税率*C5+_rate"},
                      InsertCase{"ThreeDAndExternal", "SUM(Sheet1:Sheet3!A5)+[1]明細!A5", "SUM(Sheet1:Sheet3!A5)+[1]明細!A5"},
                      InsertCase{"Text", "\"C3\"&C3", "\"C3\"&C5"}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows shifted within columns A to J, as the application moves, grows and
// shrinks references: rows 6 to 10 removed, or three rows inserted at
// row 6. A range partly inside removed rows keeps its remaining part; one
// wholly inside is gone; one reaching past the columns stays.
struct RowShiftCase {
  const char* name;
  // Negative removes rows, so -5 takes out 6 to 10; positive inserts that many.
  int count;  // at row 6
  const char* formula;
  const char* expected;
};

void PrintTo(const RowShiftCase& c, std::ostream* os) { *os << c.name; }

class RowShiftRefs : public ::testing::TestWithParam<RowShiftCase> {};

TEST_P(RowShiftRefs, RangesGrowAndShrinkAsTheApplicationDoes) {
  const auto& c = GetParam();
  // First row, number of rows, then first and last column: 1 to 10 is A to J.
  const RowShift shift{6, c.count, 1, 10};
  auto cells = [&](const FormulaRef& r) { return shift_cell(shift, r); };
  // A range needs both corners at once. C7 alone is lost when rows 6 to 10 go, but in C7:C100 the
  // remaining part survives as C6:C95.
  auto ranges = [&](const FormulaRef& a, const FormulaRef& b) { return shift_range(shift, a, b); };
  EXPECT_EQ(rewrite_refs(c.formula, cells, ranges), c.expected);
}

// When rows 6 to 10 go, an end at C8 falls back to C5, the last row kept above, and a start at C7
// becomes C6, where old row 11 now lies. Corners written upside down keep their order. K is column
// 11, so a range reaching it stays whole. Three rows inserted at row 6 stretch C1:C6 to C9 but
// leave C1:C5 alone. The callbacks do not look at the sheet, so Sheet2!C7 is lost too, and its
// sheet name goes with it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowShiftRefs,
    ::testing::Values(RowShiftCase{"RemovedAbove", -5, "SUM(C1:C5)", "SUM(C1:C5)"},
                      RowShiftCase{"RemovedInside", -5, "SUM(C1:C100)", "SUM(C1:C95)"},
                      RowShiftCase{"StartInRemoved", -5, "SUM(C7:C100)", "SUM(C6:C95)"},
                      RowShiftCase{"EndInRemoved", -5, "SUM(C2:C8)", "SUM(C2:C5)"},
                      RowShiftCase{"WhollyRemoved", -5, "SUM(C6:C10)+1", "SUM(#REF!)+1"},
                      RowShiftCase{"OtherSheetWhollyRemoved", -5, "SUM('My Sheet'!C7:C8)+Sheet2!C7", "SUM(#REF!)+#REF!"},
                      RowShiftCase{"Below", -5, "SUM($C$11:$C$20)", "SUM($C$6:$C$15)"},
                      RowShiftCase{"CornersUpsideDown", -5, "SUM(C100:C7)", "SUM(C95:C6)"},
                      RowShiftCase{"ReachesPastTheColumns", -5, "SUM(A7:K100)", "SUM(A7:K100)"},
                      RowShiftCase{"SingleCellRemoved", -5, "C7+C11", "#REF!+C6"},
                      RowShiftCase{"InsertedInside", 3, "SUM(C1:C100)", "SUM(C1:C103)"},
                      RowShiftCase{"InsertedAtTheStart", 3, "SUM(C6:C9)", "SUM(C9:C12)"},
                      RowShiftCase{"InsertedJustBelow", 3, "SUM(C1:C5)", "SUM(C1:C5)"},
                      RowShiftCase{"InsertedAtTheEnd", 3, "SUM(C1:C6)", "SUM(C1:C9)"},
                      RowShiftCase{"InsertedPastTheColumns", 3, "SUM(A1:K100)+C6", "SUM(A1:K100)+C9"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
