// A workbook file: its sheets, defined names, print areas, formats and
// strings. Opened from an Office Open XML workbook (.xlsx), plain or
// encrypted with a password (ECMA-376 agile encryption), and saved as a
// plain one.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sheet/cell_ref.h"
#include "platform/sheet/shared_strings.h"
#include "platform/sheet/styles.h"
#include "platform/sheet/worksheet.h"
#include "platform/sheet/xml_node.h"
#include "platform/sheet/zip_package.h"

namespace platform::sheet {

class Workbook {
 public:
  // `password` (Shift-JIS) opens an encrypted file and is not needed for a
  // plain one. Throws SheetError: NotFound, WrongPassword, Failed.
  static std::unique_ptr<Workbook> open(const std::string& native_path, const std::string& password);
  ~Workbook();

  int sheet_count() const { return static_cast<int>(m_sheets.size()); }
  // Sheets.Item(n), n from 1; throws SheetError outside the sheets.
  Worksheet& sheet(int index);
  Worksheet& active_sheet() { return sheet(m_active); }
  int active_index() const { return m_active; }
  // Sheets.Item(n).Select: sheet n becomes the active and only selected one.
  void select_sheet(int index);

  // Range.Name put: a workbook-level name; throws SheetError for a name
  // the application refuses.
  void set_name(const std::string& name, const Worksheet& sheet, const RangeRef& range);
  // The definition of a workbook-level name (UTF-8), for reading back.
  std::optional<std::string> name_definition(const std::string& name) const;
  // Every defined name (UTF-8) with its definition, workbook-level and
  // sheet-level alike.
  std::vector<std::pair<std::string, std::string>> defined_names_list() const;
  // PageSetup.PrintArea put, text such as "$A$1:$J$150".
  void set_print_area(const Worksheet& sheet, const std::string& area);

  // SaveAs: the whole workbook as a plain .xlsx, written beside the target
  // and renamed over it.
  void save_as(const std::string& native_path);

  Styles& styles() { return *m_styles; }
  SharedStrings& strings() { return *m_strings; }
  ZipPackage& package() { return *m_package; }

  // Only `keep` is shown (and so printed); the others are hidden.
  void show_only(const Worksheet& keep);
  // Whether any cell holds a formula.
  bool has_formulas() const;
  // The results of the formulas as the workbook `native_computed_path`
  // (this one, recalculated and saved by an office program) holds them,
  // kept with the cells. Throws SheetError for a file that is no workbook.
  void take_results(const std::string& native_computed_path);
  // Forgets the formulas' saved results (a layout's were computed from
  // its author's cells, not these): readers compute them again.
  void drop_results();

  // References to `sheet` in defined names move as its cells move.
  void rewrite_names(const Worksheet& sheet, const RowShift& shift);

 private:
  Workbook() = default;
  void load();
  xmlNode* defined_names(bool create);
  int sheet_position(const Worksheet& sheet) const;
  int index_of(const Worksheet& sheet) const;  // Sheets.Item number

  std::unique_ptr<ZipPackage> m_package;
  std::string m_part;  // the workbook part, "xl/workbook.xml"
  XmlDocPtr m_doc;
  std::unique_ptr<Styles> m_styles;
  std::unique_ptr<SharedStrings> m_strings;
  std::vector<std::unique_ptr<Worksheet>> m_sheets;
  int m_active = 1;
};

}  // namespace platform::sheet
