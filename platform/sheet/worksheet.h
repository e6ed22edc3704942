// One worksheet of a workbook: its cells, rows, merges and pictures, with
// the range operations of the spreadsheet application's object model.
// Texts in and out are Shift-JIS; positions and sizes are points.
//
// Everything of the sheet part that these operations do not touch
// (column widths, page setup, views, conditional formats ...) is kept as
// it was read.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/sheet/anchored_index.h"
#include "platform/sheet/cell_ref.h"
#include "platform/sheet/cell_store.h"
#include "platform/sheet/formula_results.h"
#include "platform/sheet/row_shift.h"
#include "platform/sheet/xml_node.h"

namespace platform::sheet {

class Workbook;

// Border indexes, line styles, weights and alignments: the spreadsheet
// application's constants.
namespace xl {
inline constexpr int kDiagonalDown = 5, kDiagonalUp = 6, kEdgeLeft = 7, kEdgeTop = 8, kEdgeBottom = 9,
                     kEdgeRight = 10, kInsideVertical = 11, kInsideHorizontal = 12;
inline constexpr int kContinuous = 1, kDash = -4115, kDashDot = 4, kDashDotDot = 5, kDot = -4118, kDouble = -4119,
                     kSlantDashDot = 13, kLineStyleNone = -4142;
inline constexpr int kHairline = 1, kThin = 2, kMedium = -4138, kThick = 4;
inline constexpr int kGeneral = 1, kLeft = -4131, kCenter = -4108, kRight = -4152, kFill = 5, kJustify = -4130,
                     kCenterAcrossSelection = 7, kDistributed = -4117;
}  // namespace xl

struct Row {
  double height = -1;         // points; < 0: the sheet's default
  RareText attrs;             // further <row> attributes as written
  CellRow cells;
};

class Worksheet {
 public:
  Worksheet(Workbook& book, std::string name_utf8, std::string part);
  ~Worksheet();
  Worksheet(const Worksheet&) = delete;
  Worksheet& operator=(const Worksheet&) = delete;

  std::string name() const;  // Shift-JIS
  const std::string& name_utf8() const { return m_name; }
  const std::string& part() const { return m_part; }

  // Geometry.
  double row_height(int row) const;
  void set_row_height(int row, double points);
  double column_width(int column) const;
  double left(int column) const;  // of the column's left edge
  double top(int row) const;

  // Range operations.
  // Paste-all of a copy: values, formulas, formats and the merged areas
  // inside the source. Formulas move their relative references along, or,
  // with `refs`, have each reference (as written in the source) mapped by it.
  void copy_paste_all(const RangeRef& source, CellRef destination, const RefRewriter& refs = nullptr);
  void insert_shift_down(const RangeRef& range);
  void delete_shift_up(const RangeRef& range);
  void merge(const RangeRef& range);
  const std::vector<RangeRef>& merges() const { return m_merges; }

  // Borders.Item(index).LineStyle / .Weight.
  void set_border_line_style(const RangeRef& range, int index, int line_style);
  void set_border_weight(const RangeRef& range, int index, int weight);
  void set_font_color_index(const RangeRef& range, int color_index);
  void set_interior_color_index(const RangeRef& range, int color_index);
  void set_horizontal_alignment(const RangeRef& range, int alignment);
  // NumberFormatLocal: the Japanese local codes ("G/標準") are taken.
  void set_number_format_local(const RangeRef& range, const std::string& code);

  // The cell's value as the application's Value put of a text: a whole
  // number or decimal becomes a number unless the cell is formatted as
  // text; anything else stays text. Never a formula.
  void set_value(CellRef cell, const std::string& text);
  // Formula put: text starting with "=" is a formula, other text a value.
  void set_formula(CellRef cell, const std::string& text);

  // Shapes.AddPicture of a file (embedded), at left/top with width/height.
  void add_picture(const std::string& native_file, double left, double top, double width, double height);

  // The sheet's pictures: where they lie (points) and their media part.
  struct Picture {
    double left, top, width, height;
    std::string media;
  };
  std::vector<Picture> pictures() const;

  // The parts of the sheet that range copies made so far could not carry
  // (extension parts this model does not understand), each named once.
  std::vector<std::string> parts_not_copied() const { return m_copied ? m_not_understood : std::vector<std::string>{}; }

  // ActiveWindow scrolled to the top left.
  void scroll_to_top_left();

  // Reading.
  const Cell* cell(int row, int column) const;
  const std::map<int, Row>& rows() const { return m_rows; }

  // The formula results an office program computed for this sheet.
  void take_results(const SheetResults& computed);
  // Forgets every formula's saved result, so that a reader computes it
  // from the cells as they are now.
  void drop_results();
  // The same for the formula of one cell.
  void forget_result(CellRef cell);

  // Workbook side.
  void load();
  void save();
  void set_selected(bool selected);

 private:
  friend class Workbook;
  Cell& touch(int row, int column);
  // Refuses a change to part of an array formula of more than one cell,
  // as the application does.
  void check_not_in_array(CellRef cell) const;
  // The array formulas' areas of more than one cell, by first row; found
  // again after cells move.
  mutable std::vector<RangeRef> m_arrays;
  mutable int m_tallest_array = 1;
  mutable bool m_arrays_known = false;
  unsigned inherited_style(int row, int column) const;
  template <class Change>
  void restyle(const RangeRef& range, Change change);
  void apply_border(const RangeRef& range, int index, std::optional<int> line_style, std::optional<int> weight);
  void rewrite_all_refs(const RowShift& shift);
  // The rows' XML appended to `out`, and at most how many bytes it takes
  // with a namespace prefix of `ns_size` bytes.
  void serialize_rows(std::string& out, const std::string& ns_prefix) const;
  size_t rows_size_estimate(size_t ns_size) const;
  std::string serialize_merges() const;
  // Conditional formats, data validations and hyperlinks, in their main
  // form and in the extension list (the form the application writes for a
  // list from another sheet, a rule referring to one, and the second half
  // of a data bar), each with the ranges it applies to, found by the rows
  // they cover; the elements stay in the sheet's tree.
  AnchoredIndex m_anchored;
  // Extension parts of the sheet this model does not understand, named
  // (prefix:name) when pages are copied, as they stay where they were.
  std::vector<std::string> m_not_understood;
  bool m_copied = false;
  void add_anchored(std::vector<RangeRef> ranges, xmlNode* node);
  void load_anchored();
  void save_anchored();
  void drop_anchored_node(xmlNode* node);
  // Pasted with the cells of `src` at `dest` (the formulas moved as the
  // cells' are, or mapped by `refs`); what applied to the target goes.
  void copy_anchored(const RangeRef& src, CellRef dest, const RefRewriter& refs);
  // Moved, shrunk or dropped with rows inserted or removed; their
  // formulas follow in rewrite_anchored_formulas.
  void shift_anchored(const RowShift& shift);
  void rewrite_anchored_formulas(const RefRewriter& cells, const RangeRewriter& ranges);

  Workbook& m_book;
  std::string m_name, m_part;
  XmlDocPtr m_doc;
  std::map<int, Row> m_rows;
  // Sorted by first row, so that the areas near some rows are found
  // without a pass over all of them (page copies add thousands).
  std::vector<RangeRef> m_merges;
  int m_tallest_merge = 1;  // rows of the tallest area ever held
  void sort_merges();
  // [begin, end) of the areas that may meet rows first..last.
  std::pair<size_t, size_t> merges_near(int first_row, int last_row) const;
  void add_merge(const RangeRef& area);
  double m_default_row_height = 15;
  double m_default_column_width = 9.140625;  // characters, as stored
  struct ColumnSpan {
    int min, max;
    double width;
    unsigned style;
    std::string attrs;  // the <col> attributes but min, max and style, as written
  };
  std::vector<ColumnSpan> m_columns;
  bool m_columns_changed = false;  // <cols> is written again from m_columns
  // Whole columns take a format: the columns' own and their cells'.
  template <class Change>
  void restyle_columns(int first, int last, Change change);
  void save_columns(xmlNode* root);
};

}  // namespace platform::sheet
