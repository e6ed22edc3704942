// Copies between text fields of equal width, and blank fields: the slots
// always end with a NUL, even when a source field did not.
#pragma once
#include <cstddef>
#include <cstring>

namespace search {

template <std::size_t N>
void copy_field(char (&slot)[N], const char (&field)[N]) {
  std::memcpy(slot, field, N - 1);
  slot[N - 1] = '\0';
}

template <std::size_t N, std::size_t M>
void copy_fields(char (&slots)[M][N], const char (&fields)[M][N]) {
  for (std::size_t i = 0; i < M; ++i) copy_field(slots[i], fields[i]);
}

// N - 1 blanks and the NUL.
template <std::size_t N>
void blank_field(char (&slot)[N]) {
  std::memset(slot, ' ', N - 1);
  slot[N - 1] = '\0';
}

}  // namespace search
