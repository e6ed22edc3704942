// Formulas LibreOffice Calc cannot calculate.
#include "export/run/office_limits.h"

#include <cctype>
#include <map>
#include <string_view>

#include "platform/codepage/utf8.h"

namespace yorb::tabulo {
namespace {

namespace sheet = platform::sheet;

// Measured with LibreOffice Calc 7.4 in the Japanese locale: these give
// "#NAME?".
constexpr std::string_view kUnknownFunctions[] = {"NUMBERSTRING", "DATESTRING", "YEN", "PHONETIC"};

bool name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '\\' ||
         static_cast<unsigned char>(c) >= 0x80;
}

std::string upper(std::string_view s) {
  std::string u;
  for (char c : s) u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Defined names (upper case, UTF-8) whose definition LibreOffice cannot
// calculate, with what of it.
using UncomputableNames = std::map<std::string, std::string>;

// A TEXT format LibreOffice does not read as the application does: only
// modifiers such as "[DBNum1]" with no number code ("" is shown), or the
// Japanese name of the general format ("G/標準" becomes "M/標準").
bool foreign_text_format(std::string_view format) {
  std::string upper;
  for (char c : format) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.find(reinterpret_cast<const char*>(u8"G/標準")) != std::string::npos) return true;
  if (upper.find("[DBNUM") == std::string::npos) return false;
  bool outside = true, code = false;
  for (char c : upper) {
    if (c == '[') outside = false;
    else if (c == ']') outside = true;
    else code = code || outside;
  }
  return !code;
}

// What of `formula` (UTF-8, no "=") LibreOffice cannot calculate, or "":
// a function, a TEXT format, or a defined name whose definition holds one.
std::string uncomputable_part(std::string_view f, const UncomputableNames& names) {
  bool calls_text = false;
  std::vector<std::string> literals;
  std::string unknown;
  for (size_t i = 0; i < f.size();) {
    char c = f[i];
    if (c == '"' || c == '\'') {
      std::string text;
      size_t j = i + 1;
      for (; j < f.size(); ++j) {
        if (f[j] == c) {
          if (j + 1 < f.size() && f[j + 1] == c) {
            text += c;
            ++j;
            continue;
          }
          break;
        }
        text += f[j];
      }
      if (c == '"') literals.push_back(std::move(text));
      i = j + 1;
      continue;
    }
    if (name_char(c)) {
      size_t j = i;
      while (j < f.size() && name_char(f[j])) ++j;
      if (j < f.size() && f[j] == '(') {
        std::string name;
        for (char n : f.substr(i, j - i)) name += static_cast<char>(std::toupper(static_cast<unsigned char>(n)));
        if (name.rfind("_XLFN.", 0) == 0) name.erase(0, 6);
        for (auto u : kUnknownFunctions)
          if (name == u && unknown.empty()) unknown = name;
        calls_text = calls_text || name == "TEXT";
      } else if (unknown.empty() && (j >= f.size() || f[j] != '!')) {
        // A defined name (a sheet name is followed by "!").
        if (auto it = names.find(upper(f.substr(i, j - i))); it != names.end())
          unknown = reinterpret_cast<const char*>(u8"名前[") + std::string(f.substr(i, j - i)) +
                    reinterpret_cast<const char*>(u8"]の") + it->second;
      }
      i = j;
      continue;
    }
    ++i;
  }
  if (!unknown.empty()) return unknown;
  if (calls_text)
    for (const auto& l : literals)
      if (foreign_text_format(l)) return "TEXT(\"" + l + "\")";
  return {};
}

}  // namespace

std::vector<UncomputableFormula> uncomputable_formulas(sheet::Workbook& book) {
  // Names found through other names too, as far as they lead.
  UncomputableNames names;
  const auto defined = book.defined_names_list();
  for (bool more = true; more;) {
    more = false;
    for (const auto& [name, definition] : defined) {
      if (names.count(upper(name))) continue;
      std::string what = uncomputable_part(definition, names);
      if (what.empty()) continue;
      names.emplace(upper(name), what);
      more = true;
    }
  }
  std::vector<UncomputableFormula> found;
  for (int n = 1; n <= book.sheet_count(); ++n) {
    sheet::Worksheet& ws = book.sheet(n);
    for (const auto& [r, row] : ws.rows())
      for (const auto& [c, cell] : row.cells) {
        if (!cell.has_formula) continue;
        std::string what = uncomputable_part(cell.formula.str(), names);
        if (what.empty()) continue;
        found.push_back({n, {r, c}, ws.name() + "!" + sheet::cell_name({r, c}), platform::codepage::from_utf8(what)});
      }
  }
  return found;
}

std::string uncomputable_list(const std::vector<UncomputableFormula>& found) {
  constexpr size_t kShown = 10;
  std::string list;
  for (size_t i = 0; i < found.size() && i < kShown; ++i) list += found[i].where + " " + found[i].what + "\n";
  if (found.size() > kShown) list += "ほか" + std::to_string(found.size() - kShown) + "件\n";
  if (!list.empty()) list.pop_back();
  return list;
}

}  // namespace yorb::tabulo
