#include "platform/codepage/jis_x0208.h"

#include "platform/codepage/sjis.h"

namespace platform::codepage {

namespace {

struct Cells {
  int row, first, last;
};

// The defined cells of the sparse rows 1 to 8, 47 (the last of the first
// level's kanji) and 84; rows 16-46 and 48-83 are full (94 cells), every
// other row is empty.
constexpr Cells kSparse[] = {
    {1, 1, 94},  {2, 1, 14},  {2, 26, 33}, {2, 42, 48}, {2, 60, 74}, {2, 82, 89}, {2, 94, 94},
    {3, 16, 25}, {3, 33, 58}, {3, 65, 90}, {4, 1, 83},  {5, 1, 86},  {6, 1, 24},  {6, 33, 56},
    {7, 1, 33},  {7, 49, 81}, {8, 1, 32},  {47, 1, 51}, {84, 1, 6},
};

// The row and cell (1 to 94 each) a double-byte code stands for; false for
// a code outside the double-byte ranges.
bool row_and_cell(uint16_t code, int* row, int* cell) {
  const int lead = code >> 8, trail = code & 0xFF;
  if (!is_lead_byte(static_cast<unsigned char>(lead)) || trail < 0x40 || trail == 0x7F || trail > 0xFC) return false;
  *row = (lead <= 0x9F ? lead - 0x81 : lead - 0xC1) * 2 + 1;
  if (trail >= 0x9F) {
    ++*row;
    *cell = trail - 0x9E;
  } else {
    *cell = trail - 0x3F - (trail > 0x7F ? 1 : 0);
  }
  return true;
}

}  // namespace

bool in_jis_x0208(uint16_t code) {
  int row, cell;
  if (!row_and_cell(code, &row, &cell)) return false;
  if ((row >= 16 && row <= 46) || (row >= 48 && row <= 83)) return true;
  for (const Cells& c : kSparse)
    if (c.row == row && cell >= c.first && cell <= c.last) return true;
  return false;
}

bool within_jis_x0208(std::string_view sjis) {
  for (size_t i = 0; i < sjis.size(); i += char_length(sjis, i)) {
    if (char_length(sjis, i) == 2 && !in_jis_x0208(char_code(sjis, i))) return false;
  }
  return true;
}

std::optional<std::string> to_iso2022jp(std::string_view sjis) {
  std::string out;
  bool two_byte = false;
  for (size_t i = 0; i < sjis.size();) {
    auto c = static_cast<unsigned char>(sjis[i]);
    if (c < 0x80) {
      if (two_byte) out += "\x1B(B";
      two_byte = false;
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    int row, cell;
    if (char_length(sjis, i) != 2 || !in_jis_x0208(char_code(sjis, i)) || !row_and_cell(char_code(sjis, i), &row, &cell))
      return std::nullopt;
    if (!two_byte) out += "\x1B$B";
    two_byte = true;
    out += static_cast<char>(row + 0x20);
    out += static_cast<char>(cell + 0x20);
    i += 2;
  }
  if (two_byte) out += "\x1B(B";
  return out;
}

}  // namespace platform::codepage
