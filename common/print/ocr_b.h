// OCR-B digits printed as user-defined characters in two interleaved
// passes: the odd units, two back spaces for each, a blank, the even
// units, and one more back space when the count is even.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace yorb::print {

inline constexpr size_t kOcrBMaxDigits = 50;

// The units of `digits` (single-byte digits and minus signs): each
// widened and replaced by its OCR-B user-defined character (０-９ → F0 49-
// F0 52, － → F0 53). A character without a full-width form ends the list.
std::vector<std::string> ocr_b_units(const char* digits);

// Whether the calls can print `digits` whole: at most 50 bytes, each a
// single-byte character with a full-width form. A control byte or a
// double-byte character (a full-width digit) would be dropped, so the
// calls refuse the text with their OCR-B message instead.
bool ocr_b_printable(const char* digits);

struct OcrBSteps {
  std::function<void(char* text)> print;  // one unit, or the blank
  std::function<void()> back_space;
};

// The two passes over the units.
void print_ocr_b(const std::vector<std::string>& units, const OcrBSteps& steps);

}  // namespace yorb::print
