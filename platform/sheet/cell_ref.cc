// A1 addresses and the reference scanner of formulas.
#include "platform/sheet/cell_ref.h"

#include <algorithm>
#include <cctype>

namespace platform::sheet {
namespace {

// Addresses are parsed and written here, and formulas are rewritten in one pass from left to
// right. split_ref() decides whether a token is a cell, for parse_cell() as well as for the
// scanner. rewrite_refs() copies everything else through, hands each cell or whole range to the
// caller's function and writes the answer back with the '$' signs it had. What it knows of the
// sheet name or range start in front of a token is kept in a few flags that each branch must leave
// right for the next token.
bool is_name_char(char c) {
  auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '.' || c == '$' || c == '\\' || u >= 0x80;
}

// "$AB$12" split into its parts; false when the token is no cell reference.
bool split_ref(std::string_view token, FormulaRef& out) {
  size_t i = 0;
  out.column_absolute = i < token.size() && token[i] == '$';
  if (out.column_absolute) ++i;
  size_t letters = i;
  while (i < token.size() && std::isalpha(static_cast<unsigned char>(token[i]))) ++i;
  // Three letters are the most a column has, so a longer word such as Sheet1 is taken for a name.
  if (i == letters || i - letters > 3) return false;
  out.column = column_number(token.substr(letters, i - letters));
  out.row_absolute = i < token.size() && token[i] == '$';
  if (out.row_absolute) ++i;
  size_t digits = i;
  long row = 0;
  while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i]))) {
    row = row * 10 + (token[i] - '0');
    // Checked at each digit, so a long run of digits stops here before row could overflow.
    if (row > kMaxRow) return false;
    ++i;
  }
  // The token must end with the row, and a row does not start with 0: A01 and A1B are names, not
  // cells.
  if (i == digits || i != token.size() || token[digits] == '0') return false;
  out.row = static_cast<int>(row);
  // column_number() gives 0 past the last column, so XFE1 is a name while XFD1 is a cell. On
  // failure out may be partly filled.
  return out.column != 0;
}

std::string ref_text(const FormulaRef& ref, CellRef at) {
  std::string s;
  if (ref.column_absolute) s += '$';
  s += column_letters(at.column);
  if (ref.row_absolute) s += '$';
  s += std::to_string(at.row);
  return s;
}

}  // namespace

std::optional<RangeRef> intersection(const RangeRef& a, const RangeRef& b) {
  // Without an overlap the corners computed below would come out crossed.
  if (!a.overlaps(b)) return std::nullopt;
  return RangeRef{{std::max(a.first.row, b.first.row), std::max(a.first.column, b.first.column)},
                  {std::min(a.last.row, b.last.row), std::min(a.last.column, b.last.column)}};
}

std::vector<RangeRef> subtract(const RangeRef& a, const RangeRef& b) {
  if (!a.overlaps(b)) return {a};
  std::vector<RangeRef> out;
  // The parts above and below take the full width of a, those at the sides just the rows shared
  // with b, so no cell comes twice. A1:E10 without B3:C4 gives A1:E2, A5:E10, A3:A4 and D3:E4.
  if (a.first.row < b.first.row) out.push_back({a.first, {b.first.row - 1, a.last.column}});
  if (a.last.row > b.last.row) out.push_back({{b.last.row + 1, a.first.column}, a.last});
  const int top = std::max(a.first.row, b.first.row), bottom = std::min(a.last.row, b.last.row);
  if (a.first.column < b.first.column) out.push_back({{top, a.first.column}, {bottom, b.first.column - 1}});
  if (a.last.column > b.last.column) out.push_back({{top, b.last.column + 1}, {bottom, a.last.column}});
  return out;
}

std::string column_letters(int column) {
  if (column < 1 || column > kMaxColumn) return {};
  std::string s;
  // Letters count from 1 and have no zero, hence n - 1 at each step. For 28, 27 % 26 is 1 and
  // gives B, then n is 27 / 26 = 1 and gives A: "AB".
  for (int n = column; n > 0; n = (n - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
  return s;
}

int column_number(std::string_view letters) {
  // Three letters reach 18278 at most, so the sum cannot overflow before it is held against the
  // limit.
  if (letters.empty() || letters.size() > 3) return 0;
  int n = 0;
  for (char c : letters) {
    if (!std::isalpha(static_cast<unsigned char>(c))) return 0;
    n = n * 26 + (std::toupper(static_cast<unsigned char>(c)) - 'A' + 1);
  }
  return n <= kMaxColumn ? n : 0;
}

std::string cell_name(CellRef cell) { return column_letters(cell.column) + std::to_string(cell.row); }

std::string range_name(const RangeRef& range) {
  if (range.first == range.last) return cell_name(range.first);
  return cell_name(range.first) + ":" + cell_name(range.last);
}

std::string absolute_range_name(const RangeRef& range) {
  auto abs = [](CellRef c) { return "$" + column_letters(c.column) + "$" + std::to_string(c.row); };
  if (range.first == range.last) return abs(range.first);
  return abs(range.first) + ":" + abs(range.last);
}

std::optional<CellRef> parse_cell(std::string_view text) {
  FormulaRef ref{};
  if (!split_ref(text, ref)) return std::nullopt;
  return CellRef{ref.row, ref.column};
}

std::optional<RangeRef> parse_range(std::string_view text) {
  size_t colon = text.find(':');
  auto first = parse_cell(text.substr(0, colon));
  if (!first) return std::nullopt;
  if (colon == std::string_view::npos) return RangeRef{*first, *first};
  auto last = parse_cell(text.substr(colon + 1));
  if (!last) return std::nullopt;
  // The corners may be written in any order: C5:A2 is read as A2:C5.
  return RangeRef{{std::min(first->row, last->row), std::min(first->column, last->column)},
                  {std::max(first->row, last->row), std::max(first->column, last->column)}};
}

namespace {

// A sheet name that no sheet has: 3-D ("Sheet1:Sheet3!") and external
// ("[1]Sheet1!") references never move with one sheet's cells.
constexpr char kNoSheet = '\x01';

// The text of a quoted name without its quotes and doubled quotes.
std::string unquoted(std::string_view quoted) {
  std::string s;
  for (size_t i = 1; i + 1 < quoted.size(); ++i) {
    s += quoted[i];
    // A doubled quote stands for one, so its second half is skipped: 'It''s' gives It's.
    if (quoted[i] == '\'' && quoted[i + 1] == '\'') ++i;
  }
  return s;
}

// Where the cell of a range's end starts when "name!" at `at` names
// `sheet`; `at` itself when it names none or another.
size_t same_sheet_prefix(std::string_view f, size_t at, const std::string& sheet) {
  size_t p = at;
  std::string name;
  if (p < f.size() && f[p] == '\'') {
    for (++p; p < f.size(); ++p) {
      if (f[p] != '\'') continue;
      if (p + 1 < f.size() && f[p + 1] == '\'') {
        ++p;
        continue;
      }
      break;
    }
    // The quote is not closed, so there is no name here.
    if (p >= f.size()) return at;
    ++p;
    name = unquoted(f.substr(at, p - at));
  } else {
    while (p < f.size() && is_name_char(f[p])) ++p;
    name = f.substr(at, p - at);
  }
  return p < f.size() && f[p] == '!' && same_sheet(name, sheet) ? p + 1 : at;
}

}  // namespace

bool same_sheet(std::string_view a, std::string_view b) {
  // The comparison goes byte by byte, so names of different byte length do not match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string rewrite_refs(std::string_view f, const RefRewriter& rewrite, const RangeRewriter& ranges) {
  std::string out;
  out.reserve(f.size() + 8);
  std::string sheet;        // named by the last "name!" met
  bool sheet_named = false;  // ... right in front of this token
  std::string range_sheet;  // the sheet of "Sheet2!A1:" carried to its end
  bool in_range = false;
  size_t prefix_at = 0;  // where "name!" in front of this token starts in out
  // A reference that is gone is #REF! alone: readers take "Sheet2!#REF!"
  // for no reference at all.
  auto gone = [&] {
    // Cuts off the "name!" already copied to out, which is why prefix_at is noted before a name is
    // appended.
    if (sheet_named) out.resize(prefix_at);
    out += "#REF!";
  };
  // "Sheet1:Sheet3!" and "[1]Sheet1!" name no one sheet.
  auto name_sheet = [&](size_t at, std::string name) {
    bool three_d = name.find(':') != std::string::npos || (at > 0 && (f[at - 1] == ':' || f[at - 1] == ']'));
    sheet = three_d ? std::string(1, kNoSheet) : std::move(name);
    sheet_named = true;
  };
  size_t i = 0;
  while (i < f.size()) {
    char c = f[i];
    // Cells named inside a text stay as they are. A doubled quote does not end it, and one left
    // open runs to the end of the formula.
    if (c == '"' || c == '\'') {  // text or quoted sheet name, copied whole
      size_t j = i + 1;
      while (j < f.size()) {
        if (f[j] == c) {
          if (j + 1 < f.size() && f[j + 1] == c) {
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        ++j;
      }
      std::string_view quoted = f.substr(i, j - i);
      prefix_at = out.size();
      out.append(quoted);
      in_range = false;
      if (c == '\'' && j < f.size() && f[j] == '!') {
        name_sheet(i, unquoted(quoted));
        out += '!';
        j += 1;
      }
      i = j;
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) && (i == 0 || !is_name_char(f[i - 1]))) {
      size_t j = i;  // a number, exponent included
      while (j < f.size() && (std::isdigit(static_cast<unsigned char>(f[j])) || f[j] == '.')) ++j;
      // The exponent must go with its number: left behind, the E5 of 1E5 would be read as a cell.
      if (j < f.size() && (f[j] == 'E' || f[j] == 'e') && j + 1 < f.size() &&
          (std::isdigit(static_cast<unsigned char>(f[j + 1])) || f[j + 1] == '+' || f[j + 1] == '-'))
        for (j += 2; j < f.size() && std::isdigit(static_cast<unsigned char>(f[j]));) ++j;
      out.append(f.substr(i, j - i));
      in_range = false;
      i = j;
      continue;
    }
    if (is_name_char(c)) {
      size_t j = i;
      while (j < f.size() && is_name_char(f[j])) ++j;
      std::string_view token = f.substr(i, j - i);
      if (j < f.size() && f[j] == '!') {
        prefix_at = out.size();
        out.append(token);
        out += '!';
        name_sheet(i, std::string(token));
        in_range = false;
        i = j + 1;
        continue;
      }
      FormulaRef ref{};
      // A name before '(' is a function even when it looks like a cell, as LOG10 does.
      if (!(j < f.size() && f[j] == '(') && split_ref(token, ref)) {
        // The end of a range names the sheet of its start.
        ref.sheet = sheet_named ? sheet : in_range ? range_sheet : std::string();
        // The whole range is taken in one step here. If its end turns out to be no plain cell, as
        // in A1:INDEX(...), nothing has been written yet and the start goes on alone to rewrite
        // below.
        if (ranges && !in_range && j < f.size() && f[j] == ':') {
          // "Sheet1!A1:Sheet1!B5": the end may name the start's sheet again.
          const size_t end_at = sheet_named ? same_sheet_prefix(f, j + 1, sheet) : j + 1;
          size_t k = end_at;
          while (k < f.size() && is_name_char(f[k])) ++k;
          FormulaRef end{};
          if (!(k < f.size() && (f[k] == '(' || f[k] == '!')) && split_ref(f.substr(end_at, k - end_at), end)) {
            end.sheet = ref.sheet;
            auto moved = ranges(ref, end);
            if (moved) {
              out += ref_text(ref, moved->first) + ":";
              // Keeps a sheet name repeated before the end corner just as it was written.
              out.append(f.substr(j + 1, end_at - j - 1));
              out += ref_text(end, moved->second);
            } else {
              gone();
            }
            sheet_named = false;
            i = k;
            continue;
          }
        }
        auto moved = rewrite(ref);
        if (moved) out += ref_text(ref, *moved);
        else gone();
        // The second corner of a range does not open another. Without ranges, Sheet2!A1:B5 calls
        // rewrite twice, both times with Sheet2, the second time from range_sheet.
        in_range = j < f.size() && f[j] == ':' && !in_range;
        if (in_range) {
          range_sheet = ref.sheet;
          out += ':';
          ++j;
        }
      } else {
        out.append(token);
        in_range = false;
      }
      // A sheet name holds for the one token right behind it.
      sheet_named = false;
      i = j;
      continue;
    }
    out += c;
    sheet_named = false;
    in_range = false;
    ++i;
  }
  return out;
}

std::string shift_relative(std::string_view formula, int rows, int columns) {
  // Returns the text untouched. The path below would write a lower-case a1 as A1.
  if (rows == 0 && columns == 0) return std::string(formula);
  return rewrite_refs(formula, [&](const FormulaRef& r) -> std::optional<CellRef> {
    // Moved 2 down and 3 right, $A1 becomes $A3 and A$1 becomes D$1. Moved 1 up, A1 leaves the
    // sheet and becomes #REF!. The corners of a range are moved one by one.
    CellRef at{r.row_absolute ? r.row : r.row + rows, r.column_absolute ? r.column : r.column + columns};
    if (at.row < 1 || at.row > kMaxRow || at.column < 1 || at.column > kMaxColumn) return std::nullopt;
    return at;
  });
}

}  // namespace platform::sheet
