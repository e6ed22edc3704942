// References under row insertions and removals.
#include "platform/sheet/row_shift.h"

#include <algorithm>

namespace platform::sheet {
namespace {

// Computes where a cell or range reference lands after a row shift, without changing the reference
// passed in. Both functions leave references outside the shifted columns alone, then treat
// insertion and removal separately; nullopt means that nothing is left to point at.
bool in_columns(const RowShift& s, int column) { return column >= s.first_column && column <= s.last_column; }

}  // namespace

std::optional<CellRef> shift_cell(const RowShift& s, const FormulaRef& r) {
  if (!in_columns(s, r.column) || r.row < s.row) return CellRef{r.row, r.column};
  if (!s.removes()) {
    if (r.row + s.count > kMaxRow) return std::nullopt;
    return CellRef{r.row + s.count, r.column};
  }
  // With row 5 and count -2 the last removed row is 6: rows 5 and 6 are gone, and row 7 becomes 5.
  if (r.row <= s.last_removed()) return std::nullopt;
  return CellRef{r.row + s.count, r.column};
}

std::optional<std::pair<CellRef, CellRef>> shift_range(const RowShift& s, const FormulaRef& start,
                                                       const FormulaRef& end) {
  const int left = std::min(start.column, end.column), right = std::max(start.column, end.column);
  std::pair<CellRef, CellRef> same{{start.row, start.column}, {end.row, end.column}};
  // A range that reaches beyond the shifted columns keeps its place.
  if (!in_columns(s, left) || !in_columns(s, right)) return same;
  // The corners as written may be in either order; work on top and bottom.
  const bool upside_down = start.row > end.row;
  int top = std::min(start.row, end.row), bottom = std::max(start.row, end.row);
  if (!s.removes()) {
    if (top >= s.row) top += s.count;
    if (bottom >= s.row) bottom += s.count;
    // A range pushed wholly past the last row is gone; one that only partly passes it is cut off
    // there.
    if (top > kMaxRow) return std::nullopt;
    bottom = std::min(bottom, kMaxRow);
  } else {
    const int last = s.last_removed();
    // Removing rows 5 and 6 turns 6..9 into 5..7 and 4..6 into 4..4. For 5..6 the top becomes 5
    // and the bottom 4, and that crossing marks the range as gone.
    if (top > last) top += s.count;
    else if (top >= s.row) top = s.row;
    if (bottom > last) bottom += s.count;
    else if (bottom >= s.row) bottom = s.row - 1;
    if (bottom < top) return std::nullopt;
  }
  int start_row = upside_down ? bottom : top, end_row = upside_down ? top : bottom;
  return std::pair<CellRef, CellRef>{{start_row, start.column}, {end_row, end.column}};
}

}  // namespace platform::sheet
