// The shared Shift-JIS walk: boundaries, delimiter and text searches.
#include "common/util/text/sjis_scan.h"

#include <cstring>

namespace yorb::text {

bool is_char_boundary(std::string_view text, size_t pos) {
  // Walks from the first byte, since 0x5C alone may be a character or a trail byte: in 0x83 0x5C,
  // pos 1 is stepped over to 2, giving false.
  SjisScanner s(text);
  while (s.pos() < pos) s.next();
  return s.pos() == pos;
}

size_t boundary_at_or_before(std::string_view text, size_t n) {
  // For a single byte followed by two double-byte characters and n = 4, stops at 3, because 3 + 2
  // passes 4.
  SjisScanner s(text);
  while (!s.done() && s.pos() + s.width() <= n) s.next();
  return s.pos() < n ? s.pos() : n;
}

size_t find_chars(std::string_view text, std::string_view needle, size_t from) {
  if (needle.empty()) return std::string_view::npos;
  for (SjisScanner s(text, from); !s.done(); s.next()) {
    if (text.compare(s.pos(), needle.size(), needle) != 0) continue;
    // The match must also end where a character ends.
    SjisScanner end(text, s.pos());
    while (end.pos() < s.pos() + needle.size()) end.next();
    // A needle of 0x83 alone matches the first byte of 0x83 0x5C, but the walk ends at 2, not 1,
    // so it is rejected.
    if (end.pos() == s.pos() + needle.size()) return s.pos();
  }
  return std::string_view::npos;
}

size_t replace_chars(std::string& text, std::string_view from, std::string_view to) {
  size_t count = 0;
  // Resuming past the replacement lets "a" become "aa" without looping forever.
  for (size_t at = find_chars(text, from); at != std::string::npos; at = find_chars(text, from, at + to.size())) {
    text.replace(at, from.size(), to);
    ++count;
  }
  return count;
}

void copy_out(std::string_view text, char* out) {
  std::memmove(out, text.data(), text.size());
  // Written after the move: where the buffers overlap, this byte may still belong to the source.
  out[text.size()] = '\0';
}

}  // namespace yorb::text
