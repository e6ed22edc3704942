// Reading and writing the packed, unaligned number fields of record images
// and key buffers.
#pragma once
#include <cstdint>
#include <cstring>

namespace tables {

template <class T>
T load(const uint8_t* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

template <class T>
void store(uint8_t* p, T value) {
  std::memcpy(p, &value, sizeof value);
}

}  // namespace tables
