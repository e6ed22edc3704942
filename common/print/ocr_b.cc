// OCR-B units and the two-pass order.
#include "common/print/ocr_b.h"

#include <cstring>

#include "common/util/text/width.h"

namespace yorb::print {

std::vector<std::string> ocr_b_units(const char* digits) {
  // A widened character takes two bytes, so 50 digits need 100 bytes and a terminator. The zero
  // fill supplies that terminator, since the copy below brings none.
  char wide[2 * kOcrBMaxDigits + 1] = {};
  size_t n = strnlen(digits, kOcrBMaxDigits);
  std::memcpy(wide, digits, n);
  SbcsDbcs(wide);
  std::vector<std::string> units;
  for (size_t i = 0; i + 1 < sizeof wide && wide[i] && wide[i + 1]; i += 2) {
    auto c1 = static_cast<unsigned char>(wide[i]), c2 = static_cast<unsigned char>(wide[i + 1]);
    if (c1 == 0x82 && c2 >= 0x4F && c2 <= 0x58) {
      c1 = 0xF0;
      // '3' widens to 82 52, and 0x49 + (0x52 - 0x4F) turns it into F0 4C.
      c2 = static_cast<unsigned char>(0x49 + (c2 - 0x4F));
    } else if (c1 == 0x81 && c2 == 0x7C) {
      c1 = 0xF0;
      c2 = 0x53;
    }
    units.push_back({static_cast<char>(c1), static_cast<char>(c2)});
  }
  return units;
}

bool ocr_b_printable(const char* digits) {
  // Counting one byte past the limit lets a text of 51 bytes or more show as too long without
  // reading it to its end.
  size_t n = strnlen(digits, kOcrBMaxDigits + 1);
  return n <= kOcrBMaxDigits && ocr_b_units(digits).size() == n;
}

void print_ocr_b(const std::vector<std::string>& units, const OcrBSteps& steps) {
  auto print_unit = [&](const std::string& u) {
    char text[3] = {u[0], u[1], 0};
    steps.print(text);
  };
  size_t first_pass = 0;
  for (size_t i = 0; i < units.size(); i += 2, ++first_pass) print_unit(units[i]);
  // Five units print 0, 2 and 4, then take six back spaces.
  for (size_t i = 0; i < 2 * first_pass; ++i) steps.back_space();
  char blank[2] = " ";
  steps.print(blank);
  for (size_t i = 1; i < units.size(); i += 2) print_unit(units[i]);
  if (units.size() % 2 == 0) steps.back_space();
}

}  // namespace yorb::print
