// Text put into a cell as the spreadsheet application reads it when typed
// (Japanese settings): a number with grouping commas, a yen or dollar
// sign, a percent sign, an exponent, parentheses for a negative amount,
// full-width characters and blanks around it; a date (2026/12/17,
// 2026-12-17, or 12/17 in this year by the platform's local time) or a
// time (10:30, 10:30:15), or both, as the workbook's day number. Anything
// else stays text.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace platform::sheet {

struct TypedNumber {
  double value = 0;
  // The format the application gives a General cell for what was typed
  // (file form, UTF-8); empty to keep General.
  std::string format;
};

// `sjis`: the text as given (Shift-JIS).
std::optional<TypedNumber> read_typed_number(std::string_view sjis);

}  // namespace platform::sheet
