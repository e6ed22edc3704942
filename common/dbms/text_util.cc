// Byte-string helpers of the record layer.
#include "common/dbms/text_util.h"

#include <cstring>

#include "common/util/runtime/bounded_copy.h"

namespace dbms {

// Fills fixed slots, reads them back as views into the slot's own bytes, and compares names byte
// by byte.
void copy_text(char* dst, std::size_t size, std::string_view src) { yorb::runtime::copy_bounded(src, dst, size); }

std::string_view slot_text(const char* slot, std::size_t size) {
  if (!slot) return {};
  return std::string_view(slot, strnlen(slot, size));
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // Adding 32 turns 'A' (65) into 'a' (97); bytes outside A to Z, such as those of Japanese
    // text, must match exactly.
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace dbms
