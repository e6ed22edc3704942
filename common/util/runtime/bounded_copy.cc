// Bounded copies on the Shift-JIS scanner.
#include "common/util/runtime/bounded_copy.h"

#include <algorithm>
#include <cstring>

#include "common/util/text/sjis_scan.h"

namespace yorb::runtime {

// Shortens text to a byte limit without splitting a character, and copies the result into a fixed
// buffer.
std::string_view cut_to(std::string_view text, size_t max_bytes) {
  return text.substr(0, text::boundary_at_or_before(text, std::min(text.size(), max_bytes)));
}

void copy_bounded(std::string_view text, char* out, size_t room) {
  if (!out || room == 0) return;
  // One byte is held back for the NUL: a room of 5 keeps at most 4 bytes.
  std::string_view kept = cut_to(text, room - 1);
  std::memmove(out, kept.data(), kept.size());
  out[kept.size()] = '\0';
}

}  // namespace yorb::runtime
