// The formula results an office program saved in a workbook, read by
// streaming each sheet part and keeping only the cells that hold a
// formula: a computed copy of a large result costs no tree of its plain
// cells.
#pragma once
#include <map>
#include <string>
#include <utility>

#include "platform/sheet/zip_package.h"

namespace platform::sheet {

// A saved result: the cell type of the file ("" number, "str" text, "b",
// "e") and the value as written (text in UTF-8).
struct SavedResult {
  std::string type;
  std::string value;
};
using SheetResults = std::map<std::pair<int, int>, SavedResult>;  // (row, column) from 1

// Sheet name (UTF-8) -> its formula cells' results. Throws SheetError for
// a package that is no workbook or a part that is no XML.
std::map<std::string, SheetResults> read_formula_results(ZipPackage& package);

}  // namespace platform::sheet
