/*
 * Copies whole characters while they fit, then ends the text.
 */
#include "app/text_copy.h"

#include <cstring>

#include "platform/codepage/sjis.h"

namespace app4070 {

void copy_text(char* out, size_t room, std::string_view text) {
  if (!out || room == 0) return;
  size_t end = 0;
  while (end < text.size()) {
    size_t next = end + platform::codepage::char_length(text, end);
    // One byte stays free for the terminator: room 4 takes one double-byte character, not two.
    if (next > room - 1 || next > text.size()) break;
    end = next;
  }
  std::memmove(out, text.data(), end);
  out[end] = '\0';
}

}  // namespace app4070
