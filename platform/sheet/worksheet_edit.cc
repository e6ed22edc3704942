// Worksheet: copying, inserting, deleting and merging ranges. Cells that
// move take their formulas' references with them, and every reference to
// a moved cell (in this sheet's formulas and the workbook's names) follows.
#include <algorithm>

#include "platform/sheet/sheet_error.h"
#include "platform/sheet/workbook.h"
#include "platform/sheet/worksheet.h"

namespace platform::sheet {
namespace {

// A merged area that lies partly inside the columns of a shift cannot be
// split, as in the application.
void check_merges_in_columns(const std::vector<RangeRef>& merges, const RangeRef& range, int from_row) {
  for (const auto& m : merges) {
    bool touches_columns = m.first.column <= range.last.column && m.last.column >= range.first.column;
    bool inside_columns = m.first.column >= range.first.column && m.last.column <= range.last.column;
    if (touches_columns && !inside_columns && m.last.row >= from_row)
      throw SheetError("結合したセルの一部を変更することはできません。");
  }
}

}  // namespace

namespace {

// A formula that now says something else has no valid result kept.
void set_moved_formula(Cell& cell, std::string formula) {
  if (formula == cell.formula.str()) return;
  cell.formula = std::move(formula);
  cell.value.clear();
  cell.type.clear();
}

}  // namespace

void Worksheet::rewrite_all_refs(const RowShift& shift) {
  // Only references to this sheet follow its cells: those without a sheet
  // name in its own formulas, and those naming it anywhere.
  for (int n = 1; n <= m_book.sheet_count(); ++n) {
    Worksheet& home = m_book.sheet(n);
    auto ours = [&](const FormulaRef& r) { return r.sheet.empty() ? &home == this : same_sheet(r.sheet, m_name); };
    auto cells = [&](const FormulaRef& r) -> std::optional<CellRef> {
      return ours(r) ? shift_cell(shift, r) : CellRef{r.row, r.column};
    };
    auto ranges = [&](const FormulaRef& a, const FormulaRef& b) -> std::optional<std::pair<CellRef, CellRef>> {
      if (!ours(a)) return std::pair<CellRef, CellRef>{{a.row, a.column}, {b.row, b.column}};
      return shift_range(shift, a, b);
    };
    for (auto& [r, row] : home.m_rows)
      for (auto& [c, cell] : row.cells)
        if (cell.has_formula) set_moved_formula(cell, rewrite_refs(cell.formula.str(), cells, ranges));
    home.rewrite_anchored_formulas(cells, ranges);
  }
  m_book.rewrite_names(*this, shift);
}

void Worksheet::copy_paste_all(const RangeRef& src, CellRef dest, const RefRewriter& refs) {
  m_arrays_known = false;
  m_copied = true;
  const int dr = dest.row - src.first.row, dc = dest.column - src.first.column;
  RangeRef target{dest, {src.last.row + dr, src.last.column + dc}};
  if (target.last.row > kMaxRow || target.last.column > kMaxColumn) throw SheetError("貼り付け先が範囲外です。");
  // The application refuses to paste onto part of a merged area; one the
  // paste would cut in pieces (rows inserted through it) cannot be kept,
  // so nothing is pasted.
  {
    auto [from, to] = merges_near(target.first.row, target.last.row);
    for (size_t i = from; i < to; ++i)
      if (m_merges[i].overlaps(target) && subtract(m_merges[i], target).size() > 1)
        throw SheetError("結合したセルの一部を変更することはできません。");
  }
  // Take the source first: the areas may overlap.
  std::vector<std::pair<CellRef, Cell>> copied;
  for (auto it = m_rows.lower_bound(src.first.row); it != m_rows.end() && it->first <= src.last.row; ++it)
    for (auto c = it->second.cells.lower_bound(src.first.column);
         c != it->second.cells.end() && c->first <= src.last.column; ++c)
      copied.push_back({{it->first, c->first}, c->second});
  for (auto it = m_rows.lower_bound(target.first.row); it != m_rows.end() && it->first <= target.last.row; ++it) {
    auto& cells = it->second.cells;
    cells.erase(cells.lower_bound(target.first.column), cells.upper_bound(target.last.column));
  }
  for (auto& [at, cell] : copied) {
    if (cell.has_formula)
      set_moved_formula(cell, refs ? rewrite_refs(cell.formula.str(), refs) : shift_relative(cell.formula.str(), dr, dc));
    m_rows[at.row + dr].cells[at.column + dc] = std::move(cell);
  }
  // Merged areas of the source are pasted too, one across its edge as far
  // as it lies inside; the target's go, and one across the target's edge
  // keeps what lies outside. A layout's area across its template's bottom
  // edge so stays merged, clipped, on every page.
  const auto merged = [](const RangeRef& r) { return r.rows() > 1 || r.columns() > 1; };
  std::vector<RangeRef> added, clipped;
  auto [from, to] = merges_near(src.first.row, src.last.row);
  for (size_t i = from; i < to; ++i)
    if (auto in = intersection(m_merges[i], src); in && merged(*in))
      added.push_back({{in->first.row + dr, in->first.column + dc}, {in->last.row + dr, in->last.column + dc}});
  auto [t_from, t_to] = merges_near(target.first.row, target.last.row);
  auto gone = std::remove_if(m_merges.begin() + static_cast<long>(t_from), m_merges.begin() + static_cast<long>(t_to),
                             [&](const RangeRef& m) {
                               if (!m.overlaps(target)) return false;
                               auto rest = subtract(m, target);
                               if (rest.size() == 1 && merged(rest[0])) clipped.push_back(rest[0]);
                               return true;
                             });
  m_merges.erase(gone, m_merges.begin() + static_cast<long>(t_to));
  for (const auto& m : clipped) add_merge(m);
  for (const auto& m : added) add_merge(m);
  copy_anchored(src, dest, refs);
}

void Worksheet::sort_merges() {
  std::stable_sort(m_merges.begin(), m_merges.end(),
                   [](const RangeRef& a, const RangeRef& b) { return a.first.row < b.first.row; });
  for (const auto& m : m_merges) m_tallest_merge = std::max(m_tallest_merge, m.rows());
}

std::pair<size_t, size_t> Worksheet::merges_near(int first_row, int last_row) const {
  auto by_row = [](const RangeRef& m, int row) { return m.first.row < row; };
  auto begin = std::lower_bound(m_merges.begin(), m_merges.end(), first_row - m_tallest_merge + 1, by_row);
  auto end = std::lower_bound(begin, m_merges.end(), last_row + 1, by_row);
  return {static_cast<size_t>(begin - m_merges.begin()), static_cast<size_t>(end - m_merges.begin())};
}

void Worksheet::add_merge(const RangeRef& area) {
  auto at = std::upper_bound(m_merges.begin(), m_merges.end(), area,
                             [](const RangeRef& a, const RangeRef& m) { return a.first.row < m.first.row; });
  m_merges.insert(at, area);
  m_tallest_merge = std::max(m_tallest_merge, area.rows());
}

void Worksheet::insert_shift_down(const RangeRef& range) {
  m_arrays_known = false;
  const int n = range.rows();
  check_merges_in_columns(m_merges, range, range.first.row);
  // Cells at and below the range, within its columns, move n rows down;
  // the bottom ones go first so nothing is overwritten.
  std::vector<int> rows;
  for (auto it = m_rows.lower_bound(range.first.row); it != m_rows.end(); ++it) rows.push_back(it->first);
  for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
    auto& cells = m_rows[*r].cells;
    auto first = cells.lower_bound(range.first.column), last = cells.upper_bound(range.last.column);
    if (first == last) continue;
    if (*r + n > kMaxRow) throw SheetError("シートの外にデータが押し出されるため、挿入できません。");
    std::vector<std::pair<int, Cell>> moving(std::make_move_iterator(first), std::make_move_iterator(last));
    cells.erase(first, last);
    auto& below = m_rows[*r + n].cells;
    for (auto& [c, cell] : moving) below[c] = std::move(cell);
  }
  for (auto& m : m_merges) {
    if (m.first.column < range.first.column || m.last.column > range.last.column) continue;
    if (m.first.row >= range.first.row) m.first.row += n;
    if (m.last.row >= range.first.row) m.last.row += n;
  }
  sort_merges();
  shift_anchored({range.first.row, n, range.first.column, range.last.column});
  rewrite_all_refs({range.first.row, n, range.first.column, range.last.column});
}

void Worksheet::delete_shift_up(const RangeRef& range) {
  m_arrays_known = false;
  const int n = range.rows();
  check_merges_in_columns(m_merges, range, range.first.row);
  for (auto it = m_rows.lower_bound(range.first.row); it != m_rows.end(); ++it) {
    auto& cells = it->second.cells;
    auto first = cells.lower_bound(range.first.column), last = cells.upper_bound(range.last.column);
    if (first == last) continue;
    if (it->first <= range.last.row) {
      cells.erase(first, last);
      continue;
    }
    std::vector<std::pair<int, Cell>> moving(std::make_move_iterator(first), std::make_move_iterator(last));
    cells.erase(first, last);
    auto& above = m_rows[it->first - n].cells;
    for (auto& [c, cell] : moving) above[c] = std::move(cell);
  }
  std::vector<RangeRef> kept;
  for (auto m : m_merges) {
    bool in_columns = m.first.column >= range.first.column && m.last.column <= range.last.column;
    if (in_columns && m.first.row >= range.first.row && m.last.row <= range.last.row) continue;
    if (in_columns && m.first.row > range.last.row) {
      m.first.row -= n;
      m.last.row -= n;
    } else if (in_columns && m.last.row >= range.first.row) {
      throw SheetError("結合したセルの一部を変更することはできません。");
    }
    kept.push_back(m);
  }
  m_merges = std::move(kept);
  sort_merges();
  shift_anchored({range.first.row, -n, range.first.column, range.last.column});
  rewrite_all_refs({range.first.row, -n, range.first.column, range.last.column});
}

void Worksheet::merge(const RangeRef& range) {
  if (range.first == range.last) return;
  // Areas the new one touches become part of it.
  RangeRef area = range;
  auto [from, to] = merges_near(range.first.row, range.last.row);
  auto gone = std::remove_if(m_merges.begin() + static_cast<long>(from), m_merges.begin() + static_cast<long>(to),
                             [&](const RangeRef& m) {
                               if (!m.overlaps(range)) return false;
                               area.first = {std::min(area.first.row, m.first.row), std::min(area.first.column, m.first.column)};
                               area.last = {std::max(area.last.row, m.last.row), std::max(area.last.column, m.last.column)};
                               return true;
                             });
  m_merges.erase(gone, m_merges.begin() + static_cast<long>(to));
  add_merge(area);
}

}  // namespace platform::sheet
