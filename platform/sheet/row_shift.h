// Where references go when cells of some columns shift up or down: rows
// inserted or removed within the columns of a range, as the spreadsheet
// application moves, grows and shrinks what formulas point at.
#pragma once
#include <optional>
#include <utility>

#include "platform/sheet/cell_ref.h"

namespace platform::sheet {

struct RowShift {
  int row;    // the first row inserted or removed
  int count;  // rows inserted (> 0) or removed (< 0)
  int first_column, last_column;
  bool removes() const { return count < 0; }
  int last_removed() const { return row - count - 1; }
};

// A single cell: moved along, or gone when it lay in removed rows.
std::optional<CellRef> shift_cell(const RowShift& shift, const FormulaRef& ref);

// A range, whose columns must lie within the shift's for it to change: an
// insertion at or inside it moves or grows it; a removal shrinks it to
// what remains and leaves it gone only when all its rows are removed.
std::optional<std::pair<CellRef, CellRef>> shift_range(const RowShift& shift, const FormulaRef& start,
                                                       const FormulaRef& end);

}  // namespace platform::sheet
