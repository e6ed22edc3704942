// Shift-JIS walks of the set-up code, on the platform's lead-byte test.
#include "product/setup/sjis_text.h"

#include "platform/codepage/sjis.h"

namespace setup {

using platform::codepage::char_length;

// Steps through texts by char_length from the start, because a Shift-JIS trail byte can equal an
// ASCII byte and a boundary is only known by counting from one. fit_chars over one single-byte and
// two double-byte characters with room 4 goes 0, 1, 3 and stops there, as 5 would not fit.
std::size_t fit_chars(std::string_view text, std::size_t room) {
  std::size_t pos = 0;
  while (pos < text.size() && pos + char_length(text, pos) <= room) pos += char_length(text, pos);
  return pos;
}

// Looking for 0x5C in the bytes 95 5C 5C tests positions 0 and 2 and answers 2; the 5C at 1 is a
// trail byte and is never tried.
std::size_t find_text(std::string_view text, std::string_view needle, std::size_t from_char) {
  if (needle.empty()) return std::string_view::npos;
  std::size_t pos = 0;
  for (std::size_t i = 0; i < from_char && pos < text.size(); ++i) pos += char_length(text, pos);
  for (; pos < text.size(); pos += char_length(text, pos)) {
    if (text.substr(pos, needle.size()) != needle) continue;
    // The match must also end on a boundary.
    std::size_t end = pos;
    while (end < pos + needle.size()) end += char_length(text, end);
    if (end == pos + needle.size()) return pos;
  }
  return std::string_view::npos;
}

std::string upper_ascii(std::string_view text) {
  std::string out(text);
  // A trail byte may lie in the range of 'a' to 'z': in 83 61 the 61 stays as it is, while a lone
  // 61 becomes 41.
  for (std::size_t pos = 0; pos < out.size(); pos += char_length(out, pos))
    if (char_length(out, pos) == 1 && out[pos] >= 'a' && out[pos] <= 'z') out[pos] = static_cast<char>(out[pos] - 32);
  return out;
}

}  // namespace setup
