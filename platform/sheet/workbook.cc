// Workbook: the workbook part, its sheets and names, opening and saving.
#include "platform/sheet/workbook.h"

#include <cctype>

#include "platform/codepage/utf8.h"
#include "platform/sheet/encrypted_package.h"
#include "platform/sheet/formula_check.h"
#include "platform/sheet/formula_results.h"
#include "platform/sheet/package_parts.h"
#include "platform/sheet/regular_file.h"
#include "platform/sheet/sheet_error.h"

namespace platform::sheet {
namespace {

// Far above any layout a dealer uses.
constexpr size_t kMaxWorkbookBytes = size_t{256} << 20;

constexpr const char* kSharedStringsType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";

// 'My Sheet'!  or  Sheet1!
std::string sheet_prefix(const std::string& name) {
  // Bytes from 0x80 up belong to multi-byte UTF-8 characters, so Japanese sheet names need no
  // quotes. A name starting with a digit is quoted all the same ("2026" gives '2026'!), and an
  // apostrophe inside a quoted name is doubled.
  bool plain = !name.empty();
  for (unsigned char c : name) plain = plain && (std::isalnum(c) || c == '_' || c == '.' || c >= 0x80);
  if (plain && !std::isdigit(static_cast<unsigned char>(name[0]))) return name + "!";
  std::string q = "'";
  for (char c : name) q += c == '\'' ? std::string("''") : std::string(1, c);
  return q + "'!";
}

}  // namespace

Workbook::~Workbook() = default;

// The password is used only when the bytes turn out to be an encrypted package; for a plain file
// it is ignored. Errors leave as exceptions, so a caller never gets a half-loaded workbook.
std::unique_ptr<Workbook> Workbook::open(const std::string& native_path, const std::string& password) {
  std::string bytes = read_regular_file(native_path, kMaxWorkbookBytes);
  if (is_encrypted_package(bytes)) bytes = decrypt_package(bytes, password);
  // The constructor is private, which std::make_unique could not call.
  std::unique_ptr<Workbook> book(new Workbook);
  book->m_package = std::make_unique<ZipPackage>(std::move(bytes));
  book->load();
  return book;
}

// The workbook part is found through the package's root relationships, and the styles, strings and
// sheets through the workbook part's own. m_package has to be set before this runs, because each
// worksheet reads its part through it.
void Workbook::load() {
  Relationships root_rels(*m_package, "");
  m_part = root_rels.part_of_type(reltype::kOfficeDocument);
  if (m_part.empty() || !m_package->has(m_part)) throw SheetError("ブックの本体がありません。");
  m_doc = parse_xml(m_package->read(m_part), m_part);
  Relationships rels(*m_package, m_part);
  std::string styles = rels.part_of_type(reltype::kStyles);
  // A workbook without a styles part gets the usual path. A missing strings part is passed on as
  // an empty path, which save_as looks for later.
  m_styles = std::make_unique<Styles>(*m_package, styles.empty() ? "xl/styles.xml" : styles);
  m_strings = std::make_unique<SharedStrings>(*m_package, rels.part_of_type(reltype::kSharedStrings));
  xmlNode* root = xmlDocGetRootElement(m_doc.get());
  for (xmlNode* s : children(first_child(root, "sheets"), "sheet")) {
    // Skipped sheets stay in m_doc but not in m_sheets, so an index into m_sheets is not a
    // position among the sheet elements; sheet_position converts between the two.
    std::string part = rels.part_of_id(attr(s, "r:id"));
    // Chart sheets and dialog sheets have no cells; they are kept untouched.
    if (part.empty() || part.find("worksheets/") == std::string::npos) continue;
    m_sheets.push_back(std::make_unique<Worksheet>(*this, attr(s, "name"), part));
    m_sheets.back()->load();
  }
  if (m_sheets.empty()) throw SheetError("ブックにワークシートがありません。");
  xmlNode* view = first_child(first_child(root, "bookViews"), "workbookView");
  m_active = std::atoi(attr(view, "activeTab").c_str()) + 1;
  // An index outside the loaded worksheets falls back to the first, so active_sheet() has a sheet
  // to return.
  if (m_active < 1 || m_active > sheet_count()) m_active = 1;
}

Worksheet& Workbook::sheet(int index) {
  if (index < 1 || index > sheet_count()) throw SheetError("インデックスが有効範囲にありません。");
  return *m_sheets[static_cast<size_t>(index - 1)];
}

// Sheets are matched by name, since m_sheets leaves out those without cells. With a worksheet, a
// chart sheet and a worksheet, the second worksheet is Item 2 here but position 2 counted from 0,
// not 1. A name that is not found gives 0.
int Workbook::sheet_position(const Worksheet& sheet) const {
  // localSheetId counts every sheet of the workbook, worksheets or not.
  int n = 0;
  for (xmlNode* s : children(first_child(xmlDocGetRootElement(m_doc.get()), "sheets"), "sheet")) {
    if (attr(s, "name") == sheet.name_utf8()) return n;
    ++n;
  }
  return 0;
}

void Workbook::select_sheet(int index) {
  // An index out of range throws here, before any sheet's selection has changed.
  Worksheet& chosen = sheet(index);
  for (auto& s : m_sheets) s->set_selected(s.get() == &chosen);
  m_active = index;
  xmlNode* root = xmlDocGetRootElement(m_doc.get());
  xmlNode* views = first_child(root, "bookViews");
  if (!views) views = add_element(root, "bookViews", {"sheets"});
  xmlNode* view = first_child(views, "workbookView");
  if (!view) view = add_element(views, "workbookView");
  set_attr(view, "activeTab", std::to_string(sheet_position(chosen)));
}

// With `create` false the result is null when the workbook has no names. The list holds the
// elements that must come after definedNames, because the schema fixes the order of the workbook's
// children.
xmlNode* Workbook::defined_names(bool create) {
  xmlNode* root = xmlDocGetRootElement(m_doc.get());
  xmlNode* names = first_child(root, "definedNames");
  if (!names && create)
    names = add_element(root, "definedNames", {"calcPr", "oleSize", "customWorkbookViews", "pivotCaches",
                                               "smartTagPr", "smartTagTypes", "webPublishing", "fileRecoveryPr",
                                               "webPublishObjects", "extLst"});
  return names;
}

void Workbook::set_name(const std::string& name, const Worksheet& sheet, const RangeRef& range) {
  std::string utf8 = codepage::to_utf8(name);
  // The name is checked before defined_names(true), so a refused name does not leave an empty
  // definedNames element behind.
  if (!valid_defined_name(utf8)) throw SheetError("名前[" + name + "]は使えません。");
  xmlNode* names = defined_names(true);
  xmlNode* node = nullptr;
  // Names with a localSheetId belong to one sheet and are passed over. An existing workbook-level
  // name is redefined in place, so setting it twice does not add a second element.
  for (xmlNode* d : children(names, "definedName"))
    if (!has_attr(d, "localSheetId") && codepage::from_utf8(attr(d, "name")) == name) node = d;
  if (!node) {
    node = add_element(names, "definedName");
    set_attr(node, "name", utf8);
  }
  std::string def = sheet_prefix(sheet.name_utf8()) + absolute_range_name(range);
  set_text(node, def);
}

std::optional<std::string> Workbook::name_definition(const std::string& name) const {
  xmlNode* names = first_child(xmlDocGetRootElement(m_doc.get()), "definedNames");
  for (xmlNode* d : children(names, "definedName"))
    if (!has_attr(d, "localSheetId") && attr(d, "name") == codepage::to_utf8(name)) return text_of(d);
  return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> Workbook::defined_names_list() const {
  std::vector<std::pair<std::string, std::string>> list;
  for (xmlNode* d : children(first_child(xmlDocGetRootElement(m_doc.get()), "definedNames"), "definedName"))
    list.push_back({attr(d, "name"), text_of(d)});
  return list;
}

// A print area is stored as the built-in name _xlnm.Print_Area, tied to its sheet by localSheetId.
// Each sheet can therefore have its own, and setting one again replaces the definition.
void Workbook::set_print_area(const Worksheet& sheet, const std::string& area) {
  auto range = parse_range(area);
  if (!range) throw SheetError("印刷範囲[" + area + "]が正しくありません。");
  xmlNode* names = defined_names(true);
  std::string local = std::to_string(sheet_position(sheet));
  xmlNode* node = nullptr;
  for (xmlNode* d : children(names, "definedName"))
    if (attr(d, "name") == "_xlnm.Print_Area" && attr(d, "localSheetId") == local) node = d;
  if (!node) {
    node = add_element(names, "definedName");
    set_attr(node, "name", "_xlnm.Print_Area");
    set_attr(node, "localSheetId", local);
  }
  std::string def = sheet_prefix(sheet.name_utf8()) + absolute_range_name(*range);
  set_text(node, def);
}

// rewrite_refs asks these two callbacks for the new place of each cell or range it meets. A
// reference to another sheet is answered with its own position and so comes back as it was.
void Workbook::rewrite_names(const Worksheet& sheet, const RowShift& shift) {
  xmlNode* names = first_child(xmlDocGetRootElement(m_doc.get()), "definedNames");
  if (!names) return;
  // References that name this sheet move; others stay.
  auto cells = [&](const FormulaRef& r) -> std::optional<CellRef> {
    return same_sheet(r.sheet, sheet.name_utf8()) ? shift_cell(shift, r) : CellRef{r.row, r.column};
  };
  auto ranges = [&](const FormulaRef& a, const FormulaRef& b) -> std::optional<std::pair<CellRef, CellRef>> {
    if (!same_sheet(a.sheet, sheet.name_utf8())) return std::pair<CellRef, CellRef>{{a.row, a.column}, {b.row, b.column}};
    return shift_range(shift, a, b);
  };
  for (xmlNode* d : children(names, "definedName")) {
    std::string def = text_of(d), out = rewrite_refs(def, cells, ranges);
    // Only a changed definition is written, so the nodes of the other names are left alone.
    if (out != def) set_text(d, out);
  }
}

// The kept sheet is selected first, so the active tab is not one of those about to be hidden. The
// loop runs over the sheet elements and not m_sheets, so chart and dialog sheets are hidden too.
// Without its state attribute the kept sheet is visible.
void Workbook::show_only(const Worksheet& keep) {
  select_sheet(index_of(keep));
  for (xmlNode* s : children(first_child(xmlDocGetRootElement(m_doc.get()), "sheets"), "sheet")) {
    if (attr(s, "name") == keep.name_utf8()) remove_attr(s, "state");
    else set_attr(s, "state", "hidden");
  }
}

// Compares addresses, so the sheet must be one of this workbook's own objects; any other gives 1.
int Workbook::index_of(const Worksheet& sheet) const {
  for (size_t i = 0; i < m_sheets.size(); ++i)
    if (m_sheets[i].get() == &sheet) return static_cast<int>(i) + 1;
  return 1;
}

bool Workbook::has_formulas() const {
  for (const auto& s : m_sheets)
    for (const auto& [r, row] : s->rows())
      for (const auto& [c, cell] : row.cells)
        if (cell.has_formula) return true;
  return false;
}

// All results are read before the first cell is changed, so a file that cannot be read leaves this
// workbook as it was. Sheets are paired by name, and one without a match keeps the results it has.
void Workbook::take_results(const std::string& native_computed_path) {
  ZipPackage computed(read_regular_file(native_computed_path, kMaxWorkbookBytes));
  const auto results = read_formula_results(computed);
  for (auto& s : m_sheets)
    if (auto it = results.find(s->name_utf8()); it != results.end()) s->take_results(it->second);
}

void Workbook::drop_results() {
  for (auto& s : m_sheets) s->drop_results();
}

// Sheets, styles, strings and at last the workbook part are written into the package in memory;
// only the final m_package->save puts them on disk. A part written after that call would be
// missing from the file.
void Workbook::save_as(const std::string& native_path) {
  for (auto& s : m_sheets) s->save();
  m_styles->save();
  // A workbook that had no shared strings needs more than the new part: a relationship, by which
  // readers find it, and a content type, which tells them what it is.
  if (m_strings->changed() && m_strings->part().empty()) {
    std::string part = "xl/sharedStrings.xml";
    Relationships rels(*m_package, m_part);
    rels.add(reltype::kSharedStrings, part);
    rels.save();
    ContentTypes types(*m_package);
    types.add_override(part, kSharedStringsType);
    types.save();
    m_strings->save(part);
  } else {
    m_strings->save(m_strings->part());
  }
  // The calculation chain lists the formula cells as they were; a stale
  // one makes the application repair the file, a missing one is rebuilt.
  {
    // Read afresh from the package, because the branch above may just have saved a new
    // relationship that an older copy would lack.
    Relationships rels(*m_package, m_part);
    std::string chain = rels.part_of_type(reltype::kCalcChain);
    if (!chain.empty()) {
      rels.remove_type(reltype::kCalcChain);
      rels.save();
      ContentTypes types(*m_package);
      // The relationship, the content type and the part go together; an entry left over would
      // point to a part that is no longer there.
      types.remove_override(chain);
      types.save();
      m_package->remove(chain);
    }
  }
  // Formulas were set or moved without results: the reader computes them
  // on load.
  xmlNode* root = xmlDocGetRootElement(m_doc.get());
  xmlNode* calc = first_child(root, "calcPr");
  if (!calc) calc = add_element(root, "calcPr", {"oleSize", "customWorkbookViews", "pivotCaches", "smartTagPr",
                                                 "smartTagTypes", "webPublishing", "fileRecoveryPr",
                                                 "webPublishObjects", "extLst"});
  set_attr(calc, "fullCalcOnLoad", "1");
  // The tree is turned into text only now, so that name, view and calcPr changes are all in it.
  m_package->write(m_part, dump_xml(m_doc.get()));
  m_package->save(native_path);
}

}  // namespace platform::sheet
