// Copying into the work area's fixed buffers: never past their room, never
// ending in half a double-byte character.
#pragma once
#include <cstddef>
#include <string_view>

namespace app4070 {

void copy_text(char* out, size_t room, std::string_view text);
template <size_t N>
void copy_text(char (&out)[N], std::string_view text) {
  copy_text(out, N, text);
}

}  // namespace app4070
