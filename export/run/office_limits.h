// Formulas of the spreadsheet application that LibreOffice Calc (which
// computes the saved results and lays out the printed pages) cannot
// calculate, found before they are saved as "#NAME?" or printed empty:
// NUMBERSTRING, DATESTRING, YEN and PHONETIC, and TEXT with a format of
// the application's Japanese codes alone ("[DBNum1]", "G/標準"), and
// defined names whose definition holds one, as far as names lead.
#pragma once
#include <string>
#include <vector>

#include "platform/sheet/workbook.h"

namespace yorb::tabulo {

struct UncomputableFormula {
  int sheet;                      // Sheets.Item number
  platform::sheet::CellRef cell;
  std::string where;              // "明細!B3" (Shift-JIS)
  std::string what;               // the function, TEXT with its format, or the name that holds one
};

std::vector<UncomputableFormula> uncomputable_formulas(platform::sheet::Workbook& book);

// One line a formula, at most ten, then how many more.
std::string uncomputable_list(const std::vector<UncomputableFormula>& found);

}  // namespace yorb::tabulo
