// Worksheet: the formats of ranges (borders, colours, alignment, number
// formats), given as the spreadsheet application's constants.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/codepage/utf8.h"
#include "platform/sheet/number_format_local.h"
#include "platform/sheet/palette.h"
#include "platform/sheet/sheet_error.h"
#include "platform/sheet/workbook.h"
#include "platform/sheet/worksheet.h"

namespace platform::sheet {
namespace {

// Cells a range format may make, far beyond any layout's blocks; a
// larger range that is not whole columns is refused, not materialised.
constexpr int64_t kMaxRestyledCells = 1000000;

// Never returns, so callers can use a looked-up value straight after the check that leads here.
// The text is cut to fit the buffer if it is too long.
[[noreturn]] void refuse(const char* what, int value) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s[%d]は使えません。", what, value);
  throw SheetError(buf);
}

// Line style and weight of the application <-> the file's border styles.
struct LineForm {
  int line_style, weight;
  const char* style;
};
// Only form_of reads this table. style_of makes the same pairing with its own branches, so a style
// added here must be added there too. Each style name stands once, so the first match is the only
// one.
constexpr LineForm kForms[] = {
    {xl::kContinuous, xl::kHairline, "hair"},      {xl::kContinuous, xl::kThin, "thin"},
    {xl::kContinuous, xl::kMedium, "medium"},      {xl::kContinuous, xl::kThick, "thick"},
    {xl::kDash, xl::kThin, "dashed"},              {xl::kDash, xl::kMedium, "mediumDashed"},
    {xl::kDashDot, xl::kThin, "dashDot"},          {xl::kDashDot, xl::kMedium, "mediumDashDot"},
    {xl::kDashDotDot, xl::kThin, "dashDotDot"},    {xl::kDashDotDot, xl::kMedium, "mediumDashDotDot"},
    {xl::kDot, xl::kThin, "dotted"},               {xl::kDouble, xl::kThick, "double"},
    {xl::kSlantDashDot, xl::kMedium, "slantDashDot"},
};

// kLineStyleNone counts as known although kForms has no row for it: it is how a caller takes a
// line away.
bool known_line_style(int s) {
  for (int k : {xl::kContinuous, xl::kDash, xl::kDashDot, xl::kDashDotDot, xl::kDot, xl::kDouble, xl::kSlantDashDot,
                xl::kLineStyleNone})
    if (s == k) return true;
  return false;
}

bool known_weight(int w) { return w == xl::kHairline || w == xl::kThin || w == xl::kMedium || w == xl::kThick; }

// An empty or unlisted style reads as no line with a thin weight. That weight is what apply_border
// keeps when a line style alone is set on a cell without a line.
LineForm form_of(const std::string& style) {
  for (const auto& f : kForms)
    if (style == f.style) return f;
  return {xl::kLineStyleNone, xl::kThin, ""};
}

// The file's style for a line style and weight: the nearest the format has.
std::string style_of(int line_style, int weight) {
  // No line is an empty name whatever the weight, which form_of reads back as kLineStyleNone.
  if (line_style == xl::kLineStyleNone) return {};
  if (line_style == xl::kContinuous)
    return weight == xl::kHairline ? "hair" : weight == xl::kMedium ? "medium" : weight == xl::kThick ? "thick" : "thin";
  // Broken lines come in two weights only: a hairline falls to the thin form and a thick one to
  // the medium. So kDash with kThick gives "mediumDashed", which form_of later reads as kMedium,
  // not kThick.
  bool heavy = weight == xl::kMedium || weight == xl::kThick;
  switch (line_style) {
    case xl::kDash: return heavy ? "mediumDashed" : "dashed";
    case xl::kDashDot: return heavy ? "mediumDashDot" : "dashDot";
    case xl::kDashDotDot: return heavy ? "mediumDashDotDot" : "dashDotDot";
    case xl::kDot: return "dotted";
    case xl::kDouble: return "double";
    // Reached for kSlantDashDot alone, since apply_border refuses unknown line styles before any
    // style is built. A constant added to known_line_style needs its own case above, or it would
    // be drawn as this one.
    default: return "slantDashDot";
  }
}

// Null marks an alignment the file has no name for; the caller must test it before use.
const char* horizontal_of(int alignment) {
  switch (alignment) {
    case xl::kGeneral: return "general";
    case xl::kLeft: return "left";
    case xl::kCenter: return "center";
    case xl::kRight: return "right";
    case xl::kFill: return "fill";
    case xl::kJustify: return "justify";
    case xl::kCenterAcrossSelection: return "centerContinuous";
    case xl::kDistributed: return "distributed";
    default: return nullptr;
  }
}

}  // namespace

// Rebuilds m_columns with the changed styles, then changes the cells that already exist in those
// columns. No cell is created, so the cost follows the columns and the stored cells, not the row
// count.
template <class Change>
void Worksheet::restyle_columns(int first, int last, Change change) {
  // The spans split so that each column of the range has one of its own.
  std::vector<ColumnSpan> spans;
  for (const auto& s : m_columns) {
    if (s.max < first || s.min > last) {
      spans.push_back(s);
      continue;
    }
    // What sticks out on either side keeps the old width, style and attributes. With a span 2-6
    // and a range 3-4, this leaves 2-2 and 5-6, and the loop below adds 3-3 and 4-4.
    if (s.min < first) spans.push_back({s.min, first - 1, s.width, s.style, s.attrs});
    if (s.max > last) spans.push_back({last + 1, s.max, s.width, s.style, s.attrs});
  }
  // Looks up the old spans, so m_columns must stay untouched until the new list is complete. A
  // column no span covers starts from the default width and style 0. The change gets row 0 here,
  // as a column format belongs to no row.
  for (int c = first; c <= last; ++c) {
    ColumnSpan own{c, c, m_default_column_width, 0, ""};
    for (const auto& s : m_columns)
      if (c >= s.min && c <= s.max) own = {c, c, s.width, s.style, s.attrs};
    own.style = change(own.style, 0, c);
    spans.push_back(own);
  }
  // The pieces were added out of order: the part right of the range comes before the range's own
  // columns.
  std::sort(spans.begin(), spans.end(), [](const ColumnSpan& a, const ColumnSpan& b) { return a.min < b.min; });
  m_columns = std::move(spans);
  m_columns_changed = true;
  // A stored cell has a style of its own, so changing the column format alone would leave it
  // looking as before.
  for (auto& [r, row] : m_rows)
    for (auto it = row.cells.lower_bound(first); it != row.cells.end() && it->first <= last; ++it)
      it->second.style = change(it->second.style, r, it->first);
}

// Runs the change on each cell's present style index and stores the index it returns. Every setter
// below ends here, so the size limit holds for all of them.
template <class Change>
void Worksheet::restyle(const RangeRef& range, Change change) {
  // Whole columns (all rows, or all but the sheet's first or last one, as
  // inside borders of whole columns are) become column formats: every
  // cell of them is never made.
  if (range.rows() >= kMaxRow - 1) return restyle_columns(range.first.column, range.last.column, change);
  // Widened to 64 bits before multiplying, so a huge range cannot overflow int and slip under the
  // limit. 1000 by 1000 cells just pass, 1001 by 1000 are refused, and the refusal comes before
  // any cell is touched.
  if (int64_t{range.rows()} * range.columns() > kMaxRestyledCells)
    throw SheetError("範囲[" + range_name(range) + "]が大きすぎます。");
  for (int r = range.first.row; r <= range.last.row; ++r)
    for (int c = range.first.column; c <= range.last.column; ++c) {
      Cell& cell = touch(r, c);
      cell.style = change(cell.style, r, c);
    }
}

// Works for both setters: an absent line style or weight means each cell keeps its own. All
// arguments are checked before the first cell changes, so a refused call leaves the range as it
// was.
void Worksheet::apply_border(const RangeRef& range, int index, std::optional<int> line_style,
                             std::optional<int> weight) {
  if (index < xl::kDiagonalDown || index > xl::kInsideHorizontal) refuse("罫線番号", index);
  if (line_style && !known_line_style(*line_style)) refuse("線の種類", *line_style);
  if (weight && !known_weight(*weight)) refuse("線の太さ", *weight);
  Styles& styles = m_book.styles();
  // Which sides of which cells the border is made of.
  struct Part {
    BorderSide side;
    RangeRef cells;
  };
  const RangeRef& a = range;
  // Stays empty for an inside border of a range one column wide or one row high; the call then
  // does nothing and reports no error.
  std::vector<Part> parts;
  switch (index) {
    case xl::kEdgeLeft: parts = {{BorderSide::Left, {a.first, {a.last.row, a.first.column}}}}; break;
    case xl::kEdgeRight: parts = {{BorderSide::Right, {{a.first.row, a.last.column}, a.last}}}; break;
    case xl::kEdgeTop: parts = {{BorderSide::Top, {a.first, {a.first.row, a.last.column}}}}; break;
    case xl::kEdgeBottom: parts = {{BorderSide::Bottom, {{a.last.row, a.first.column}, a.last}}}; break;
    case xl::kDiagonalDown: parts = {{BorderSide::DiagonalDown, a}}; break;
    case xl::kDiagonalUp: parts = {{BorderSide::DiagonalUp, a}}; break;
    // A line between two cells is set on both of them. For columns 2-4 the right side goes to 2-3
    // and the left side to 3-4, so the outer edges are left alone.
    case xl::kInsideVertical:
      if (a.columns() > 1)
        parts = {{BorderSide::Right, {a.first, {a.last.row, a.last.column - 1}}},
                 {BorderSide::Left, {{a.first.row, a.first.column + 1}, a.last}}};
      break;
    case xl::kInsideHorizontal:
      if (a.rows() > 1)
        parts = {{BorderSide::Bottom, {a.first, {a.last.row - 1, a.last.column}}},
                 {BorderSide::Top, {{a.first.row + 1, a.first.column}, a.last}}};
      break;
  }
  for (const auto& p : parts)
    restyle(p.cells, [&](unsigned xf, int, int) {
      // Read cell by cell, as the lines within a range may differ. A "mediumDashed" side given the
      // weight kThin becomes "dashed"; given the line style kContinuous instead, it becomes
      // "medium".
      LineForm now = form_of(styles.border_style(xf, p.side));
      // A weight given to a cell without a line draws a continuous one; a
      // line style given keeps the weight (thin when there was no line).
      int ls = line_style ? *line_style : (now.line_style == xl::kLineStyleNone ? xl::kContinuous : now.line_style);
      int w = weight ? *weight : now.weight;
      return styles.with_border(xf, p.side, style_of(ls, w));
    });
}

void Worksheet::set_border_line_style(const RangeRef& range, int index, int line_style) {
  apply_border(range, index, line_style, std::nullopt);
}

// A weight never removes a line, because apply_border puts a continuous one where there was none.
// Removal goes through set_border_line_style with kLineStyleNone.
void Worksheet::set_border_weight(const RangeRef& range, int index, int weight) {
  apply_border(range, index, std::nullopt, weight);
}

// The automatic colour is passed on as an empty string. Any other index is looked up with the
// workbook's own palette, and one without a colour is refused before any cell changes.
void Worksheet::set_font_color_index(const RangeRef& range, int color_index) {
  std::string argb;
  if (color_index != kColorIndexAutomatic) {
    auto c = color_index_argb(color_index, m_book.styles().own_palette());
    if (!c) refuse("色番号", color_index);
    argb = *c;
  }
  restyle(range, [&](unsigned xf, int, int) { return m_book.styles().with_font_color(xf, argb); });
}

// An empty colour here stands for no fill, and the automatic index is treated the same way as
// "none".
void Worksheet::set_interior_color_index(const RangeRef& range, int color_index) {
  std::string argb;
  // 0 clears the fill like "none": the application takes it so.
  if (color_index != kColorIndexNone && color_index != kColorIndexAutomatic && color_index != 0) {
    auto c = color_index_argb(color_index, m_book.styles().own_palette());
    if (!c) refuse("色番号", color_index);
    argb = *c;
  }
  restyle(range, [&](unsigned xf, int, int) { return m_book.styles().with_fill(xf, argb); });
}

void Worksheet::set_horizontal_alignment(const RangeRef& range, int alignment) {
  const char* h = horizontal_of(alignment);
  if (!h) refuse("横位置", alignment);
  restyle(range, [&](unsigned xf, int, int) { return m_book.styles().with_horizontal(xf, h); });
}

// The code is turned into UTF-8 first and then into the form the file uses. When nothing comes out
// of that, the cells get "General".
void Worksheet::set_number_format_local(const RangeRef& range, const std::string& code) {
  std::string file_code = format_code_of_local(codepage::to_utf8(code));
  if (file_code.empty()) file_code = "General";
  restyle(range, [&](unsigned xf, int, int) { return m_book.styles().with_number_format(xf, file_code); });
}

}  // namespace platform::sheet
