// Copies into the caller's fixed buffers: never past their room, never
// ending in half a double-byte character.
#pragma once
#include <cstddef>
#include <string_view>

namespace yorb::runtime {

// The longest front of `text` of at most `max_bytes` bytes that ends on a
// character boundary.
std::string_view cut_to(std::string_view text, size_t max_bytes);

// Copies at most `room` - 1 bytes of `text` and a NUL into `out` (nothing
// when `out` is null or `room` is 0). `text` and `out` may overlap.
void copy_bounded(std::string_view text, char* out, size_t room);

}  // namespace yorb::runtime
