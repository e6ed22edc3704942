// Cell addresses in A1 form: column letters, rows, ranges, and moving the
// references of a formula when its cell is copied or cells shift.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::sheet {

// The workbook format's limits.
inline constexpr int kMaxRow = 1048576;
inline constexpr int kMaxColumn = 16384;

struct CellRef {
  int row = 0;     // from 1
  int column = 0;  // from 1
  bool operator==(const CellRef&) const = default;
};

struct RangeRef {
  CellRef first, last;  // first is the top-left corner
  int rows() const { return last.row - first.row + 1; }
  int columns() const { return last.column - first.column + 1; }
  bool contains(int row, int column) const {
    return row >= first.row && row <= last.row && column >= first.column && column <= last.column;
  }
  bool overlaps(const RangeRef& o) const {
    return first.row <= o.last.row && o.first.row <= last.row && first.column <= o.last.column &&
           o.first.column <= last.column;
  }
  bool operator==(const RangeRef&) const = default;
};

// The cells both ranges hold; nullopt when they hold none.
std::optional<RangeRef> intersection(const RangeRef& a, const RangeRef& b);
// The cells of `a` that `b` does not hold: at most four ranges.
std::vector<RangeRef> subtract(const RangeRef& a, const RangeRef& b);

// "A" for 1, "ZZ" for 702, "XFD" for 16384; empty outside 1 .. kMaxColumn.
std::string column_letters(int column);
// 0 for anything but 1 to 3 upper- or lower-case letters within the limit.
int column_number(std::string_view letters);

std::string cell_name(CellRef cell);                   // "B12"
std::string range_name(const RangeRef& range);         // "B12" or "B12:C14"
std::string absolute_range_name(const RangeRef& range);  // "$B$12:$C$14"
// "B12", "$B$12", "B12:C14"; nullopt when malformed or out of the limits.
std::optional<CellRef> parse_cell(std::string_view text);
std::optional<RangeRef> parse_range(std::string_view text);

// One reference met in a formula: its row and column, and which of the
// two are absolute. The rewriter answers the new position, or nullopt
// when the cell is gone (the reference becomes #REF!).
struct FormulaRef {
  int row, column;
  bool row_absolute, column_absolute;
  // The sheet named in front of it ("Sheet2!A1", "'My Sheet'!A1"),
  // unquoted; empty when it names none and so means the formula's own
  // sheet. A 3-D or external reference has a name no sheet can have.
  std::string sheet;
};
using RefRewriter = std::function<std::optional<CellRef>(const FormulaRef&)>;
// A range met in a formula ("A1:B5"), by its two corners as written (the
// end takes the sheet of the start). The rewriter answers the corners'
// new positions in the same order, or nullopt when the whole range is
// gone (the range becomes one #REF!).
using RangeRewriter =
    std::function<std::optional<std::pair<CellRef, CellRef>>(const FormulaRef& start, const FormulaRef& end)>;

// Rewrites every A1 reference of `formula` (UTF-8, without the leading
// "="), leaving text in quotes, sheet names in quotes and function and
// defined names alone. With `ranges`, a range goes to it whole; without,
// each corner goes to `rewrite` on its own.
std::string rewrite_refs(std::string_view formula, const RefRewriter& rewrite, const RangeRewriter& ranges = nullptr);

// Whether a sheet name of a reference names `sheet` (the application
// compares them without regard to case).
bool same_sheet(std::string_view a, std::string_view b);

// The formula of a cell copied `rows` down and `columns` right: relative
// references move along, absolute ones stay, whichever sheet they name.
std::string shift_relative(std::string_view formula, int rows, int columns);

}  // namespace platform::sheet
