#include "platform/codepage/jis_x0208.h"

#include "platform/codepage/sjis.h"

namespace platform::codepage {

namespace {

struct Cells {
  int row, first, last;
};

// The defined cells of the sparse rows 1 to 8, 48 and 84; rows 16-47 and
// 49-83 are full (94 cells), every other row is empty.
constexpr Cells kSparse[] = {
    {1, 1, 94},  {2, 1, 14},  {2, 26, 33}, {2, 42, 48}, {2, 60, 74}, {2, 82, 89}, {2, 94, 94},
    {3, 16, 25}, {3, 33, 58}, {3, 65, 90}, {4, 1, 83},  {5, 1, 86},  {6, 1, 24},  {6, 33, 56},
    {7, 1, 33},  {7, 49, 81}, {8, 1, 32},  {48, 1, 51}, {84, 1, 6},
};

}  // namespace

bool in_jis_x0208(uint16_t code) {
  const int lead = code >> 8, trail = code & 0xFF;
  if (!is_lead_byte(static_cast<unsigned char>(lead)) || trail < 0x40 || trail == 0x7F || trail > 0xFC) return false;
  int row = (lead <= 0x9F ? lead - 0x81 : lead - 0xC1) * 2 + 1;
  int cell;
  if (trail >= 0x9F) {
    ++row;
    cell = trail - 0x9E;
  } else {
    cell = trail - 0x3F - (trail > 0x7F ? 1 : 0);
  }
  if ((row >= 16 && row <= 47) || (row >= 49 && row <= 83)) return true;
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

}  // namespace platform::codepage
