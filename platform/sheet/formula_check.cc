// Checks of formulas and names.
#include "platform/sheet/formula_check.h"

#include <cctype>
#include <vector>

#include "platform/sheet/cell_ref.h"

namespace platform::sheet {
namespace {

// The loop variable is unsigned because toupper is undefined for negative values, which bytes of
// UTF-8 text would be as signed char.
std::string upper(std::string_view s) {
  std::string u;
  for (unsigned char c : s) u += static_cast<char>(std::toupper(c));
  return u;
}

}  // namespace

bool well_formed_formula(std::string_view f) {
  // Holds the closing character each open bracket waits for, innermost last, so "({)}" fails at
  // the ")" where "}" is due.
  std::vector<char> open;
  char last = 0;  // the last character outside quotes that is no blank
  for (size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (c == '"' || c == '\'') {
      size_t j = i + 1;
      for (;; ++j) {
        if (j >= f.size()) return false;  // never closed
        if (f[j] == c) {
          // A doubled quote stands for one quote inside the text and does not end it: "a""b" is
          // one string.
          if (j + 1 < f.size() && f[j + 1] == c) {
            ++j;
            continue;
          }
          break;
        }
      }
      i = j;
      // A quoted part counts as something to compute, so a formula may consist of or end with one.
      last = c;
      continue;
    }
    if (c == '(' || c == '{') open.push_back(c == '(' ? ')' : '}');
    if (c == ')' || c == '}') {
      if (open.empty() || open.back() != c) return false;
      open.pop_back();
    }
    if (c != ' ') last = c;
  }
  // `last` is still 0 for an empty formula or one of blanks only.
  if (!open.empty() || last == 0) return false;
  // "%" is left out because it follows its operand: "50%" is complete, "A1:" is not.
  static constexpr std::string_view kDangling = "+-*/^&=<>,(:";
  return kDangling.find(last) == std::string_view::npos;
}

bool refers_to_other_workbook(std::string_view f) {
  // Bytes from 0x80 up count as name characters, so Japanese sheet and table names are taken
  // whole.
  auto name_char = [](char c) {
    auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '.' || c == '\\' || u >= 0x80;
  };
  for (size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (c == '"' || c == '\'') {
      size_t j = i + 1;
      bool bracket = false;
      for (; j < f.size(); ++j) {
        if (f[j] == c) {
          if (j + 1 < f.size() && f[j + 1] == c) {
            ++j;
            continue;
          }
          break;
        }
        bracket = bracket || f[j] == '[';
      }
      // A quoted sheet name with a workbook in brackets.
      if (c == '\'' && bracket && j + 1 < f.size() && f[j + 1] == '!') return true;
      // Jumps past the quoted part, so a bracket inside a text such as "[x]Sheet1!" is never taken
      // for a reference.
      i = j;
      continue;
    }
    // "[book]Sheet!" where a reference starts; "Table1[Column]" is no such.
    if (c == '[' && (i == 0 || !name_char(f[i - 1]))) {
      size_t close = f.find(']', i);
      if (close == std::string_view::npos) return false;
      // At least one name character must stand between "]" and "!". In "[1]Sheet1!A1" `close` is 2
      // and `k` runs from 3 to the "!" at 9.
      size_t k = close + 1;
      while (k < f.size() && name_char(f[k])) ++k;
      if (k > close + 1 && k < f.size() && f[k] == '!') return true;
    }
  }
  return false;
}

bool valid_defined_name(std::string_view name) {
  if (name.empty() || name.size() > 255) return false;
  auto first = static_cast<unsigned char>(name[0]);
  if (!(std::isalpha(first) || first == '_' || first == '\\' || first >= 0x80)) return false;
  for (unsigned char c : name)
    if (!(std::isalnum(c) || c == '_' || c == '.' || c == '\\' || c >= 0x80)) return false;
  if (parse_cell(name)) return false;  // "A1" is a cell
  // Names are compared without regard to case, so the checks below work on the upper-case copy.
  std::string u = upper(name);
  if (u == "R" || u == "C") return false;
  // R1C1-style addresses are cells too.
  if (u[0] == 'R' || u[0] == 'C') {
    bool rc = true;
    // After the first letter only digits, R and C may follow for an address: "R1C1", "RC" and
    // "C12" are refused, "RATE" passes at its "A".
    for (size_t i = 1; i < u.size(); ++i) rc = rc && (std::isdigit(static_cast<unsigned char>(u[i])) || u[i] == 'C' || u[i] == 'R');
    if (rc) return false;
  }
  // Names the application keeps for its own use.
  if (u.rfind("_XLNM.", 0) == 0 || u.rfind("_XLFN.", 0) == 0 || u == "TRUE" || u == "FALSE") return false;
  // Compared whole, unlike the two prefixes above: "Print_Area" is refused, "Print_Area_2" is not.
  for (const char* reserved : {"PRINT_AREA", "PRINT_TITLES", "CONSOLIDATE_AREA", "CRITERIA", "DATABASE", "EXTRACT",
                               "SHEET_TITLE", "AUTO_OPEN", "AUTO_CLOSE", "AUTO_ACTIVATE", "AUTO_DEACTIVATE",
                               "RECORDER", "DATA_FORM"})
    if (u == reserved) return false;
  return true;
}

}  // namespace platform::sheet
