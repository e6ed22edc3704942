// What the spreadsheet application refuses when a formula, a name or a
// cell text is put, checked before anything is written: a file holding
// such a thing is one that office programs repair or refuse.
#pragma once
#include <string>
#include <string_view>

namespace platform::sheet {

// The application's limits.
inline constexpr size_t kMaxCellChars = 32767;
inline constexpr size_t kMaxFormulaChars = 8192;

// A formula (UTF-8, without its "="): quotes closed, parentheses and
// braces paired, something to compute and no operator left dangling.
bool well_formed_formula(std::string_view formula);

// Whether a formula (UTF-8, without its "=") refers to another workbook
// ("[Book.xlsx]Sheet1!A1", "'C:\\dir\\[Book.xlsx]Sheet1'!A1", "[1]Sheet1!A1"):
// the file keeps such a reference as a link part of its own, which a job
// cannot make, never in the formula's text.
bool refers_to_other_workbook(std::string_view formula);

// A workbook-level name (UTF-8) the application takes: letters, digits,
// "_", "." and "\", not starting with a digit, no cell address, and none
// of the names the application keeps for itself.
bool valid_defined_name(std::string_view name);

}  // namespace platform::sheet
