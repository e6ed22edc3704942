// Worksheet: reading and writing the sheet part, geometry and values.
#include "platform/sheet/worksheet.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/codepage/utf8.h"
#include "platform/sheet/formula_check.h"
#include "platform/sheet/sheet_error.h"
#include "platform/sheet/typed_number.h"
#include "platform/sheet/workbook.h"

namespace platform::sheet {
namespace {

// Where the rows go when the part is written again.
constexpr const char* kRowsMark = "YORB-SHEET-ROWS";

// Elements that follow mergeCells in a worksheet, in schema order.
const std::vector<std::string_view> kAfterMergeCells = {
    "phoneticPr", "conditionalFormatting", "dataValidations", "hyperlinks", "printOptions", "pageMargins",
    "pageSetup", "headerFooter", "rowBreaks", "colBreaks", "customProperties", "cellWatches", "ignoredErrors",
    "smartTags", "drawing", "legacyDrawing", "legacyDrawingHF", "picture", "oleObjects", "controls",
    "webPublishItems", "tableParts", "extLst"};

// Whole numbers below 1e15 are written in fixed form, others in the shortest form that reads back
// to the same double: 0.1 gives "0.1". std::to_chars does not depend on the locale, so the decimal
// separator is a point, as the file format requires.
std::string number_text(double v) {
  char buf[400];
  // Whole numbers as digits ("100000", not "1e+05"), as other writers do.
  bool whole = v == std::trunc(v) && std::fabs(v) < 1e15;
  auto r = whole ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed) : std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Every attribute but the ones named, as ` name="value"` text.
std::string other_attrs(xmlNode* node, std::initializer_list<std::string_view> skip) {
  // The result starts with a blank before each attribute, so it can be put straight after an
  // element name or another attribute when the row, cell or column is written again.
  std::string out;
  for (xmlAttr* a = node->properties; a; a = a->next) {
    std::string_view name(reinterpret_cast<const char*>(a->name));
    bool skipped = false;
    // Only attributes without a namespace are skipped; a prefixed one with the same local name is
    // kept.
    for (auto s : skip) skipped = skipped || (s == name && !a->ns);
    if (skipped) continue;
    out += ' ';
    if (a->ns && a->ns->prefix) {
      out += reinterpret_cast<const char*>(a->ns->prefix);
      out += ':';
    }
    out.append(name);
    out += "=\"";
    append_xml_escaped(out, text_of(reinterpret_cast<xmlNode*>(a)));
    out += '"';
  }
  return out;
}

// Where the rows of a sheet part lie: the text between the sheetData
// element's start and end tags, and the namespace prefix it is written
// with ("" or "x:").
struct SheetDataText {
  // Stays false for a missing or self-closing sheetData; load then parses the whole part as one
  // tree.
  bool found = false;
  size_t body_begin = 0, body_end = 0;
  std::string prefix;
};

// Scans the text instead of parsing it, because the point is to cut the rows out before a tree is
// built. Each hit on the word must prove to be the start tag itself.
SheetDataText find_sheet_data(const std::string& xml) {
  SheetDataText t;
  auto name_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'; };
  for (size_t at = xml.find("sheetData"); at != std::string::npos; at = xml.find("sheetData", at + 1)) {
    size_t open = at;
    std::string prefix;
    if (at > 0 && xml[at - 1] == ':') {
      size_t b = at - 1;
      while (b > 0 && name_char(xml[b - 1])) --b;
      // The colon is part of the stored prefix, so it can be put directly before an element name:
      // "x:" gives "</x:sheetData>" and "</x:row>".
      prefix = xml.substr(b, at - b);
      open = b;
    }
    const size_t after = at + 9;
    // The word must follow '<' and end where the name ends. This passes over the end tag, which
    // has a slash before the name, and longer names that only begin with sheetData.
    if (open == 0 || xml[open - 1] != '<' || after >= xml.size() || (name_char(xml[after]) || xml[after] == ':'))
      continue;
    size_t tag_end = xml.find('>', after);
    if (tag_end == std::string::npos || xml[tag_end - 1] == '/') return t;  // none, or no rows
    size_t close = xml.find("</" + prefix + "sheetData>", tag_end);
    if (close == std::string::npos) return t;
    t.found = true;
    t.body_begin = tag_end + 1;
    t.body_end = close;
    t.prefix = prefix;
    return t;
  }
  return t;
}

// The namespace declarations in force at `node`, as attributes.
std::string namespace_declarations(xmlNode* node) {
  // The walk goes outward from the node and emplace keeps the entry already there, so a prefix
  // declared again further in hides the outer declaration, as XML scoping has it.
  std::map<std::string, std::string> in_force;  // prefix -> URI, the innermost kept
  for (xmlNode* n = node; n && n->type == XML_ELEMENT_NODE; n = n->parent)
    for (xmlNs* ns = n->nsDef; ns; ns = ns->next)
      in_force.emplace(ns->prefix ? reinterpret_cast<const char*>(ns->prefix) : "",
                       reinterpret_cast<const char*>(ns->href));
  std::string out;
  for (const auto& [prefix, uri] : in_force) {
    out += prefix.empty() ? " xmlns=\"" : " xmlns:" + prefix + "=\"";
    append_xml_escaped(out, uri);
    out += '"';
  }
  return out;
}

}  // namespace

Worksheet::Worksheet(Workbook& book, std::string name_utf8, std::string part)
    : m_book(book), m_name(std::move(name_utf8)), m_part(std::move(part)) {}

Worksheet::~Worksheet() = default;

std::string Worksheet::name() const { return codepage::from_utf8(m_name); }

// Splits the part in two: everything but the rows stays as a tree in m_doc, while the rows become
// the Row and Cell maps. A marker comment holds their place in the tree until save. Columns and
// merged ranges are also lifted into members.
void Worksheet::load() {
  const std::string xml = m_book.package().read(m_part);
  // The rows are read a piece at a time: a tree of a large sheet's rows at
  // once takes many times its text.
  const SheetDataText rows = find_sheet_data(xml);
  // The sheetData tags themselves stay in the shortened text, so the tree has the element, only
  // empty.
  m_doc = parse_xml(rows.found ? xml.substr(0, rows.body_begin) + xml.substr(rows.body_end) : xml, m_part);
  xmlNode* root = xmlDocGetRootElement(m_doc.get());
  // Must be read before the columns below, as a column without a width takes the default from
  // here.
  if (xmlNode* fmt = first_child(root, "sheetFormatPr")) {
    if (has_attr(fmt, "defaultRowHeight")) m_default_row_height = std::strtod(attr(fmt, "defaultRowHeight").c_str(), nullptr);
    if (has_attr(fmt, "defaultColWidth")) m_default_column_width = std::strtod(attr(fmt, "defaultColWidth").c_str(), nullptr);
  }
  for (xmlNode* col : children(first_child(root, "cols"), "col")) {
    ColumnSpan span{std::atoi(attr(col, "min").c_str()), std::atoi(attr(col, "max").c_str()), m_default_column_width,
                    static_cast<unsigned>(std::atoi(attr(col, "style").c_str())), other_attrs(col, {"min", "max", "style"})};
    if (has_attr(col, "width")) span.width = std::strtod(attr(col, "width").c_str(), nullptr);
    // A hidden column measures 0 in the geometry, but span.attrs still holds its width and hidden
    // attributes as the file gave them.
    if (attr(col, "hidden") == "1" || attr(col, "hidden") == "true") span.width = 0;
    m_columns.push_back(span);
  }

  xmlNode* data = first_child(root, "sheetData");
  // A sheet without the element gets one in its schema place, since the marker needs a parent.
  if (!data) data = add_element(root, "sheetData", {"sheetCalcPr", "sheetProtection", "mergeCells", "pageMargins", "pageSetup", "drawing", "extLst"});
  struct Shared {
    CellRef at;
    std::string formula;
  };
  // Declared outside take_rows, like next_row, because rows arrive in several pieces: a shared
  // formula may be defined in one piece and used in a later one.
  std::map<std::string, Shared> shared;
  int next_row = 1;
  auto take_rows = [&](xmlDoc* doc, xmlNode* parent) {
    for (xmlNode* r : children(parent, "row")) {
      // The r attribute is optional. A row without it follows the one before, and so does a cell
      // within its row: after C5, a cell with no address is D5.
      int row_no = has_attr(r, "r") ? std::atoi(attr(r, "r").c_str()) : next_row;
      if (row_no < 1 || row_no > kMaxRow) throw SheetError("シート[" + m_part + "]の行番号が壊れています。");
      next_row = row_no + 1;
      Row& row = m_rows[row_no];
      if (has_attr(r, "ht")) row.height = std::strtod(attr(r, "ht").c_str(), nullptr);
      // ht and customHeight are written again from row.height. spans is dropped, since it would no
      // longer fit once cells are added.
      row.attrs = other_attrs(r, {"r", "spans", "ht", "customHeight"});
      int next_col = 1;
      for (xmlNode* c : children(r, "c")) {
        int col_no = next_col;
        if (has_attr(c, "r")) {
          auto ref = parse_cell(attr(c, "r"));
          if (!ref) throw SheetError("シート[" + m_part + "]のセル番地が壊れています。");
          // Only the column of the address is used; the row number comes from the enclosing row.
          col_no = ref->column;
        }
        next_col = col_no + 1;
        Cell& cell = row.cells[col_no];
        cell.style = static_cast<unsigned>(std::atoi(attr(c, "s").c_str()));
        cell.type = attr(c, "t");
        cell.extra_attrs = other_attrs(c, {"r", "s", "t"});
        if (xmlNode* v = first_child(c, "v")) cell.value = text_of(v);
        // Inline text is kept as XML, so its rich formatting survives and can be written back
        // unchanged.
        if (xmlNode* is = first_child(c, "is")) cell.inline_xml = dump_node(doc, is);
        if (xmlNode* f = first_child(c, "f")) {
          cell.has_formula = true;
          cell.formula = text_of(f);
          if (attr(f, "t") == "shared") {
            // Shared formulas become plain ones: each cell holds its own.
            std::string si = attr(f, "si");
            // The first cell of a group carries the text, the others only the index. With "A2*2"
            // at B2, the member at B4 lies 2 rows and 0 columns away and gets "A4*2". Their
            // attributes are not kept, so save writes ordinary formulas.
            if (!cell.formula.empty()) shared[si] = {{row_no, col_no}, cell.formula};
            else if (auto it = shared.find(si); it != shared.end())
              cell.formula = shift_relative(it->second.formula, row_no - it->second.at.row, col_no - it->second.at.column);
          } else if (attr(f, "t") == "array") {
            // The size is stored instead of the ref text, and serialize_rows works out the range
            // again from wherever the cell then stands. Without a ref the array is the cell
            // itself.
            auto area = parse_range(has_attr(f, "ref") ? attr(f, "ref") : cell_name({row_no, col_no}));
            if (!area) throw SheetError("シート[" + m_part + "]の配列数式の範囲が壊れています。");
            cell.array_rows = area->rows();
            cell.array_columns = area->columns();
            cell.formula_attrs = other_attrs(f, {"ref"});
          } else {
            cell.formula_attrs = other_attrs(f, {});
          }
        }
      }
    }
  };
  // With the rows cut out, this finds nothing and the pieces below bring them. Otherwise the whole
  // sheet was parsed, and its rows, if it has any, are taken here.
  take_rows(m_doc.get(), data);
  if (rows.found) {
    // Each piece ends after a row, and is read under the namespaces in
    // force where the rows stood.
    const std::string decls = namespace_declarations(data), row_end = "</" + rows.prefix + "row>";
    constexpr size_t kPieceBytes = size_t{1} << 20;
    for (size_t at = rows.body_begin; at < rows.body_end;) {
      // The cut falls after the first row end tag found at least 1 MiB past the start, so no row
      // is split. The last piece takes whatever remains.
      size_t cut = at + kPieceBytes < rows.body_end ? xml.find(row_end, at + kPieceBytes) : std::string::npos;
      cut = cut == std::string::npos || cut >= rows.body_end ? rows.body_end : cut + row_end.size();
      // A piece is a run of sibling rows, and XML wants a single root, so it is wrapped in an
      // element that also carries the namespace declarations.
      std::string piece = "<rows" + decls + ">";
      piece.append(xml, at, cut - at);
      piece += "</rows>";
      // The piece's tree is freed at the end of each turn, so only one of them is in memory at a
      // time. What take_rows keeps is copied into the maps.
      XmlDocPtr part = parse_xml(piece, m_part);
      take_rows(part.get(), xmlDocGetRootElement(part.get()));
      at = cut;
    }
  }
  xmlNode* kids = data->children;
  // The children are unlinked before they are freed, so the element does not keep pointers to
  // freed nodes.
  data->children = data->last = nullptr;
  xmlFreeNodeList(kids);
  xmlAddChild(data, xmlNewDocComment(m_doc.get(), BAD_CAST kRowsMark));

  load_anchored();
  if (xmlNode* mc = first_child(root, "mergeCells")) {
    for (xmlNode* m : children(mc, "mergeCell"))
      if (auto range = parse_range(attr(m, "ref"))) m_merges.push_back(*range);
    // m_merges is now the only record of the merged ranges. save builds the element from it, so it
    // must not remain in the tree; a ref that cannot be parsed is dropped here.
    remove_node(mc);
    sort_merges();
  }
}

// The result is only used to reserve memory: a figure too low would cost a reallocation, not
// correctness.
size_t Worksheet::rows_size_estimate(size_t ns) const {
  // What serialize_rows writes, counted from above: numbers at their
  // digits, text that may need escaping at six bytes a byte. The part is
  // reserved once, so a large sheet is never copied to a larger buffer.
  auto digits = [](uint64_t n) {
    size_t d = 1;
    while (n >= 10) n /= 10, ++d;
    return d;
  };
  // Six bytes is the length of the longest named XML escapes, &quot; and &apos;.
  auto text = [](size_t n) { return 6 * n; };
  size_t bytes = 0;
  for (const auto& [row_no, row] : m_rows) {
    // The 64 bytes cover the height: 5 characters for the ht attribute's opening, 18 for
    // customHeight with its quotes, and the number, at most 24.
    bytes += 2 * ns + 24 + digits(static_cast<uint64_t>(row_no)) + 64 + row.attrs.str().size();
    for (const auto& [col_no, c] : row.cells) {
      bytes += 2 * ns + 24 + column_letters(col_no).size() + digits(static_cast<uint64_t>(row_no)) +
               digits(c.style) + c.type.size() + c.extra_attrs.str().size() + c.inline_xml.str().size();
      // A value with no type is a number and one of type "s" an index into the shared strings;
      // neither needs escaping, so they count at their plain length.
      bytes += 2 * ns + 8 + (c.type.empty() || c.type == "s" ? c.value.size() : text(c.value.size()));
      if (c.has_formula) bytes += 2 * ns + 48 + c.formula_attrs.str().size() + text(c.formula.str().size());
    }
  }
  return bytes;
}

// Writes rows and cells in map order, which is ascending, as the format requires. Text from the
// members goes through escaping, while the stored attribute strings and inline XML are already in
// file form and go out as they are.
void Worksheet::serialize_rows(std::string& out, const std::string& ns) const {
  // Elements carry the prefix the part gives the main namespace, if any.
  const std::string row_tag = "<" + ns + "row r=\"", row_end = "</" + ns + "row>", cell_tag = "<" + ns + "c r=\"",
                    cell_end = "</" + ns + "c>", f_tag = "<" + ns + "f", f_end = "</" + ns + "f>",
                    v_tag = "<" + ns + "v>", v_end = "</" + ns + "v>";
  for (const auto& [row_no, row] : m_rows) {
    // A row can exist in the map without holding anything, for example after all its cells were
    // removed; such a row is left out.
    if (row.cells.empty() && row.height < 0 && row.attrs.empty()) continue;
    out += row_tag;
    out += std::to_string(row_no);
    out += '"';
    if (row.height >= 0) {
      out += " ht=\"";
      out += number_text(row.height);
      out += "\" customHeight=\"1\"";
    }
    out += row.attrs.str();
    out += '>';
    for (const auto& [col_no, c] : row.cells) {
      out += cell_tag;
      out += column_letters(col_no);
      out += std::to_string(row_no);
      out += '"';
      // Style 0 is the default in the file format, so it needs no attribute.
      if (c.style) {
        out += " s=\"";
        out += std::to_string(c.style);
        out += '"';
      }
      if (!c.type.empty()) {
        out += " t=\"";
        out += c.type;
        out += '"';
      }
      out += c.extra_attrs.str();
      // A cell that carries only a format is still written, or its borders and fill would be lost.
      if (!c.has_formula && c.value.empty() && c.inline_xml.empty()) {
        out += "/>";
        continue;
      }
      out += '>';
      if (c.has_formula) {
        out += f_tag;
        out += c.formula_attrs.str();
        if (c.array_rows > 0) {
          out += " ref=\"";
          // The stored size becomes a last cell by adding it and taking one off: an array of 2
          // rows and 1 column at B3 ends in row 3 + 2 - 1 and gives B3:B4.
          out += range_name({{row_no, col_no}, {row_no + c.array_rows - 1, col_no + c.array_columns - 1}});
          out += '"';
        }
        out += '>';
        append_xml_escaped(out, c.formula.str());
        out += f_end;
      }
      // A formula whose result was dropped has an empty value and gets no v element, which leaves
      // the result to the reader.
      if (!c.value.empty()) {
        out += v_tag;
        append_xml_escaped(out, c.value);
        out += v_end;
      }
      out += c.inline_xml.str();
      out += cell_end;
    }
    out += row_end;
  }
}

// The tree is completed with the range, merges, columns and anchored parts and turned into text,
// then the rows are put where the marker stands. Changes to the tree must come before dump_xml to
// reach the file.
void Worksheet::save() {
  xmlNode* root = xmlDocGetRootElement(m_doc.get());
  // The used range.
  if (xmlNode* dim = first_child(root, "dimension")) {
    // first_row 0 means no cell seen yet. Rows come in ascending order, so the last one with cells
    // is the bottom; the columns need a minimum and maximum over all rows. A sheet without cells
    // is given as A1.
    int last_row = 0, first_col = kMaxColumn + 1, last_col = 0, first_row = 0;
    for (const auto& [r, row] : m_rows) {
      if (row.cells.empty()) continue;
      if (!first_row) first_row = r;
      last_row = r;
      first_col = std::min(first_col, row.cells.begin()->first);
      last_col = std::max(last_col, row.cells.rbegin()->first);
    }
    set_attr(dim, "ref", last_row ? range_name({{first_row, first_col}, {last_row, last_col}}) : "A1");
  }
  xmlNode* mc = nullptr;
  if (!m_merges.empty()) {
    mc = add_element(root, "mergeCells", kAfterMergeCells);
    set_attr(mc, "count", std::to_string(m_merges.size()));
    for (const auto& m : m_merges) set_attr(add_element(mc, "mergeCell"), "ref", range_name(m));
  }
  if (m_columns_changed) save_columns(root);
  save_anchored();
  std::string xml = dump_xml(m_doc.get());
  // The element was there for the dump only. Left in the tree, it would be joined by a second one
  // at the next save.
  if (mc) remove_node(mc);
  std::string mark = std::string("<!--") + kRowsMark + "-->";
  size_t at = xml.find(mark);
  // Without the marker there is no place for the rows, and writing on would lose them all, so the
  // save fails instead.
  if (at == std::string::npos) throw SheetError("シート[" + m_part + "]を書けません。");
  xmlNode* data = first_child(root, "sheetData");
  // The rows are plain text, so they must repeat the prefix under which the tree knows the main
  // namespace; otherwise they would fall outside it.
  std::string ns = data && data->ns && data->ns->prefix ? reinterpret_cast<const char*>(data->ns->prefix) + std::string(":") : "";
  // The part is written once, in place: a large sheet's text is not
  // copied again.
  std::string part;
  part.reserve(xml.size() + rows_size_estimate(ns.size()));
  part.append(xml, 0, at);
  serialize_rows(part, ns);
  // Copying resumes behind the marker, so the comment itself does not reach the file.
  part.append(xml, at + mark.size());
  m_book.package().write(m_part, std::move(part));
}

// Rebuilds the cols element from m_columns. save calls it only after a column change; otherwise
// the element stays as it was loaded.
void Worksheet::save_columns(xmlNode* root) {
  xmlNode* cols = first_child(root, "cols");
  if (cols) {
    xmlNode* kids = cols->children;
    cols->children = cols->last = nullptr;
    xmlFreeNodeList(kids);
  } else {
    cols = add_element(root, "cols", {"sheetData"});
  }
  // The element is parsed from text, so the attributes keep their prefixes.
  std::string xml = "<cols xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  for (const auto& s : m_columns) {
    xml += "<col min=\"" + std::to_string(s.min) + "\" max=\"" + std::to_string(s.max) + "\"";
    if (s.style) xml += " style=\"" + std::to_string(s.style) + "\"";
    // attrs already includes the width when the column came with one. A span without attributes
    // gets the default width written out.
    xml += s.attrs.empty() ? " width=\"" + number_text(m_default_column_width) + "\"" : s.attrs;
    xml += "/>";
  }
  xml += "</cols>";
  XmlDocPtr parsed = parse_xml(xml, m_part);
  for (xmlNode* col : children(xmlDocGetRootElement(parsed.get()), "col")) {
    xmlNode* copy = add_element(cols, "col");
    for (xmlAttr* a = col->properties; a; a = a->next) {
      std::string value = text_of(reinterpret_cast<xmlNode*>(a));
      set_attr(copy, reinterpret_cast<const char*>(a->name), value);
    }
  }
  // Later saves leave the element alone until a column changes again.
  m_columns_changed = false;
}

double Worksheet::row_height(int row) const {
  auto it = m_rows.find(row);
  // A negative height marks a row without one of its own, so a height of 0 counts as set.
  return it != m_rows.end() && it->second.height >= 0 ? it->second.height : m_default_row_height;
}

void Worksheet::set_row_height(int row, double points) {
  // Checked before m_rows[row] is touched, because that expression would create the row.
  if (row < 1 || row > kMaxRow || points < 0 || points > 409.5) throw SheetError("行の高さを設定出来ません。");
  m_rows[row].height = points;
}

double Worksheet::column_width(int column) const {
  double width = m_default_column_width;
  for (const auto& s : m_columns)
    if (column >= s.min && column <= s.max) width = s.width;
  // Character widths in pixels of the standard font's digit (7 pixels),
  // as the application converts them; 96 pixels are 72 points.
  constexpr double kDigit = 7;
  // The rounding is done in pixels, then turned into points. A width of 10 gives (2560 + 18) / 256
  // * 7 = 70.49, so 70 pixels or 52.5 points. A hidden column's 0 gives 0.49 and thus 0.
  double pixels = std::trunc((256 * width + std::trunc(128 / kDigit)) / 256 * kDigit);
  return pixels * 0.75;
}

// Sums the widths of the columns before this one, each already rounded to whole pixels, so column
// 1 starts at 0.
double Worksheet::left(int column) const {
  double x = 0;
  for (int c = 1; c < column; ++c) x += column_width(c);
  return x;
}

double Worksheet::top(int row) const {
  double y = 0;
  // Rows without a height of their own are many; count them at once.
  int counted = 0;
  for (auto it = m_rows.begin(); it != m_rows.end() && it->first < row; ++it) {
    if (it->second.height >= 0) {
      y += it->second.height;
      ++counted;
    }
  }
  // With a default of 15 and heights of 30 and 40 set on two rows above row 10, the result is 70 +
  // (10 - 1 - 2) * 15 = 175.
  return y + (row - 1 - counted) * m_default_row_height;
}

// Looks up without creating anything, unlike touch. Null means the sheet holds no such cell, which
// is not the same as a cell with an empty value.
const Cell* Worksheet::cell(int row, int column) const {
  auto r = m_rows.find(row);
  if (r == m_rows.end()) return nullptr;
  auto c = r->second.cells.find(column);
  return c == r->second.cells.end() ? nullptr : &c->second;
}

unsigned Worksheet::inherited_style(int row, int column) const {
  // A new cell takes its row's format, else its column's.
  if (auto r = m_rows.find(row); r != m_rows.end()) {
    const std::string& a = r->second.attrs.str();
    // The row's style number counts only when customFormat is on; otherwise the column decides.
    if (a.find("customFormat=\"1\"") != std::string::npos || a.find("customFormat=\"true\"") != std::string::npos) {
      // The blank in the pattern keeps it from matching the end of a longer attribute name. It is
      // 4 characters long, so the number starts at s + 4, and atoi stops at the closing quote.
      size_t s = a.find(" s=\"");
      if (s != std::string::npos) return static_cast<unsigned>(std::atoi(a.c_str() + s + 4));
    }
  }
  for (const auto& s : m_columns)
    if (column >= s.min && column <= s.max) return s.style;
  return 0;
}

// Gives the cell for writing and makes it if need be. Only a new cell inherits a format; an
// existing one keeps its own, even style 0.
Cell& Worksheet::touch(int row, int column) {
  if (row < 1 || row > kMaxRow || column < 1 || column > kMaxColumn) throw SheetError("セル番地が範囲外です。");
  Row& r = m_rows[row];
  auto it = r.cells.find(column);
  if (it != r.cells.end()) return it->second;
  Cell& c = r.cells[column];
  c.style = inherited_style(row, column);
  return c;
}

// The array ranges are collected on the first call and reused, so filling many cells does not scan
// the sheet each time. set_value and set_formula cannot outdate the list, because this check stops
// them from touching an array of more than one cell.
void Worksheet::check_not_in_array(CellRef at) const {
  if (!m_arrays_known) {
    m_arrays.clear();
    for (const auto& [r, row] : m_rows)
      for (const auto& [col, c] : row.cells)
        if (c.has_formula && c.array_rows * c.array_columns > 1) {
          m_arrays.push_back({{r, col}, {r + c.array_rows - 1, col + c.array_columns - 1}});
          m_tallest_array = std::max(m_tallest_array, c.array_rows);
        }
    m_arrays_known = true;  // already by first row: the rows are in order
  }
  auto by_row = [](const RangeRef& a, int row) { return a.first.row < row; };
  // An array that starts further up than the tallest one is high cannot reach this row. With a
  // tallest of 3 and a cell in row 10, the search starts at row 8 and ends after row 10.
  for (auto it = std::lower_bound(m_arrays.begin(), m_arrays.end(), at.row - m_tallest_array + 1, by_row);
       it != m_arrays.end() && it->first.row <= at.row; ++it)
    if (it->contains(at.row, at.column)) throw SheetError("配列の一部を変更することはできません。");
}

// The array check comes before touch, so a refused change creates no cell. Any formula, array size
// and inline text are cleared first; otherwise they would be written beside the new value.
void Worksheet::set_value(CellRef at, const std::string& text) {
  check_not_in_array(at);
  Cell& c = touch(at.row, at.column);
  c.has_formula = false;
  c.formula.clear();
  c.formula_attrs.clear();
  c.array_rows = c.array_columns = 0;
  c.inline_xml.clear();
  // Clearing keeps the cell itself and its style, so the format of an emptied cell remains.
  if (text.empty()) {
    c.type.clear();
    c.value.clear();
    return;
  }
  const std::string format = m_book.styles().number_format(c.style);
  // "@" is the text format: what is put into such a cell stays as typed, so "001" keeps its zeros.
  if (format != "@") {
    if (auto n = read_typed_number(text)) {
      c.type.clear();
      c.value = number_text(n->value);
      // As typed into a General cell: the form typed becomes its format.
      if (!n->format.empty() && format == "General") c.style = m_book.styles().with_number_format(c.style, n->format);
      return;
    }
  }
  c.type = "s";
  // Type "s" means the value is an index into the workbook's shared strings, not the text itself.
  c.value = std::to_string(m_book.strings().add(codepage::to_utf8(text)));
}

void Worksheet::set_formula(CellRef at, const std::string& text) {
  // Text without a leading equals sign is an ordinary value, so callers may pass either kind.
  if (text.empty() || text[0] != '=') return set_value(at, text);
  std::string formula = codepage::to_utf8(std::string_view(text).substr(1));
  if (!well_formed_formula(formula)) throw SheetError("数式[" + text + "]が正しくありません。");
  if (refers_to_other_workbook(formula)) throw SheetError("数式[" + text + "]は他のブックを参照するため使えません。");
  // By now the formula has passed its checks, and this is the last one before the cell is created
  // or changed.
  check_not_in_array(at);
  Cell& c = touch(at.row, at.column);
  c.type.clear();
  // The old result belongs to the earlier content and must go. The new formula has none until
  // take_results brings one or a reader computes it.
  c.value.clear();
  c.inline_xml.clear();
  c.formula_attrs.clear();
  c.array_rows = c.array_columns = 0;
  c.has_formula = true;
  c.formula = std::move(formula);
}

// Works cell by cell on formulas only. One without a computed result keeps what it had, and
// computed cells that hold no formula here are ignored.
void Worksheet::take_results(const SheetResults& computed) {
  for (auto& [r, row] : m_rows)
    for (auto& [col, c] : row.cells) {
      if (!c.has_formula) continue;
      auto result = computed.find({r, col});
      if (result == computed.end()) continue;
      c.type = result->second.type;  // a text result is kept in the cell ("str")
      c.value = result->second.value;
    }
}

void Worksheet::drop_results() {
  // Type and value go together, as a type such as "str" describes the result that was dropped.
  // Cells without a formula keep their values.
  for (auto& [r, row] : m_rows)
    for (auto& [col, c] : row.cells)
      if (c.has_formula) {
        c.type.clear();
        c.value.clear();
      }
}

// The same for a single cell. It searches with find, so asking about an absent cell does not
// create one.
void Worksheet::forget_result(CellRef at) {
  auto r = m_rows.find(at.row);
  if (r == m_rows.end()) return;
  auto c = r->second.cells.find(at.column);
  if (c == r->second.cells.end() || !c->second.has_formula) return;
  c->second.type.clear();
  c->second.value.clear();
}

void Worksheet::scroll_to_top_left() {
  xmlNode* views = first_child(xmlDocGetRootElement(m_doc.get()), "sheetViews");
  if (xmlNode* view = first_child(views, "sheetView")) set_attr(view, "topLeftCell", "A1");
}

void Worksheet::set_selected(bool selected) {
  xmlNode* root = xmlDocGetRootElement(m_doc.get());
  xmlNode* views = first_child(root, "sheetViews");
  if (!views) {
    // A sheet without views is not selected anyway, so nothing is created just to clear the mark.
    if (!selected) return;
    views = add_element(root, "sheetViews", {"sheetFormatPr", "cols", "sheetData"});
  }
  xmlNode* view = first_child(views, "sheetView");
  if (!view) {
    view = add_element(views, "sheetView");
    // The schema requires workbookViewId on a sheetView; 0 is the first workbookView, the one that
    // select_sheet makes sure exists.
    set_attr(view, "workbookViewId", "0");
  }
  if (selected) set_attr(view, "tabSelected", "1");
  else remove_attr(view, "tabSelected");
}

}  // namespace platform::sheet
