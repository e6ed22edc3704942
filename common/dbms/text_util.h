// Small byte-string helpers of the record layer.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace dbms {

// Copies src into a fixed slot of `size` bytes, cut so that the NUL fits.
void copy_text(char* dst, std::size_t size, std::string_view src);

// The text of a fixed slot that may lack its NUL.
std::string_view slot_text(const char* slot, std::size_t size);

// Whole-name comparison without regard to ASCII case.
bool same_name(std::string_view a, std::string_view b);

}  // namespace dbms
