// How a worksheet holds its cells: compactly, since a dealer's parts list
// fills millions of them. A cell keeps its value and style inline and the
// texts few cells have (formula, inline string, further attributes) behind
// a pointer each; a row keeps its cells in one sorted array, not a tree.
#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::sheet {

// A text most cells leave empty: an empty one costs one pointer.
class RareText {
 public:
  RareText() = default;
  RareText(const RareText& other) { *this = other.str(); }
  RareText(RareText&&) noexcept = default;
  RareText& operator=(const RareText& other) {
    if (this != &other) *this = other.str();
    return *this;
  }
  RareText& operator=(RareText&&) noexcept = default;
  RareText& operator=(std::string text) {
    if (text.empty()) m_text.reset();
    else m_text = std::make_unique<std::string>(std::move(text));
    return *this;
  }
  const std::string& str() const {
    static const std::string kEmpty;
    return m_text ? *m_text : kEmpty;
  }
  operator const std::string&() const { return str(); }
  bool empty() const { return !m_text; }
  void clear() { m_text.reset(); }
  bool operator==(const std::string& other) const { return str() == other; }

 private:
  std::unique_ptr<std::string> m_text;
};

// A cell's t attribute: "" (a number), or one of the format's other
// names (b, d, e, inlineStr, n, s, str), held inline.
class CellType {
 public:
  CellType() = default;
  // Throws SheetError for a name the format does not have.
  CellType& operator=(std::string_view name);
  std::string_view view() const { return {m_name, m_size}; }
  operator std::string_view() const { return view(); }
  bool empty() const { return m_size == 0; }
  size_t size() const { return m_size; }
  void clear() { m_size = 0; }
  bool operator==(std::string_view other) const { return view() == other; }

 private:
  char m_name[9] = {};
  unsigned char m_size = 0;
};

struct Cell {
  unsigned style = 0;
  bool has_formula = false;
  CellType type;
  // An array formula's area, from this cell: it moves with the cell.
  int array_rows = 0, array_columns = 0;
  std::string value;      // the <v> text
  RareText formula;       // UTF-8, without "="
  RareText formula_attrs;  // further <f> attributes as written (array formulas)
  RareText inline_xml;     // an <is> element as written
  RareText extra_attrs;    // further <c> attributes as written
};

// The cells of one row by column, in order. A reference to a cell holds
// until the row gains or loses a cell.
class CellRow {
 public:
  using value_type = std::pair<int, Cell>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  iterator begin() { return m_cells.begin(); }
  iterator end() { return m_cells.end(); }
  const_iterator begin() const { return m_cells.begin(); }
  const_iterator end() const { return m_cells.end(); }
  std::vector<value_type>::const_reverse_iterator rbegin() const { return m_cells.rbegin(); }
  bool empty() const { return m_cells.empty(); }
  size_t size() const { return m_cells.size(); }

  iterator lower_bound(int column) {
    return std::lower_bound(m_cells.begin(), m_cells.end(), column,
                            [](const value_type& c, int col) { return c.first < col; });
  }
  const_iterator lower_bound(int column) const {
    return std::lower_bound(m_cells.begin(), m_cells.end(), column,
                            [](const value_type& c, int col) { return c.first < col; });
  }
  iterator upper_bound(int column) {
    return std::upper_bound(m_cells.begin(), m_cells.end(), column,
                            [](int col, const value_type& c) { return col < c.first; });
  }
  iterator find(int column) {
    auto it = lower_bound(column);
    return it != end() && it->first == column ? it : end();
  }
  const_iterator find(int column) const {
    auto it = lower_bound(column);
    return it != end() && it->first == column ? it : end();
  }
  // The cell of `column`, made empty when missing.
  Cell& operator[](int column) {
    auto it = m_cells.empty() || m_cells.back().first < column ? m_cells.end() : lower_bound(column);
    if (it != m_cells.end() && it->first == column) return it->second;
    // Rows grow a quarter at a time: a doubled array would leave up to
    // half of a long row's room unused, and a row of two cells has room
    // for two.
    if (m_cells.size() == m_cells.capacity()) {
      size_t at = static_cast<size_t>(it - m_cells.begin());
      m_cells.reserve(m_cells.size() + std::max<size_t>(1, m_cells.size() / 4));
      it = m_cells.begin() + static_cast<long>(at);
    }
    return m_cells.insert(it, value_type{column, Cell{}})->second;
  }
  iterator erase(iterator first, iterator last) { return m_cells.erase(first, last); }

 private:
  std::vector<value_type> m_cells;
};

}  // namespace platform::sheet
