#include "platform/archive/crc16.h"

#include <array>

namespace platform::archive {
namespace {

// kTables[k][b]: the CRC of byte b followed by k zero bytes, so that eight
// bytes are folded in with eight look-ups (extraction checks every byte).
using Tables = std::array<std::array<uint16_t, 256>, 8>;

constexpr Tables make_tables() {
  Tables t{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
    t[0][i] = static_cast<uint16_t>(c);
  }
  for (int k = 1; k < 8; ++k)
    for (unsigned i = 0; i < 256; ++i)
      t[k][i] = static_cast<uint16_t>((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
  return t;
}
constexpr Tables kT = make_tables();

}  // namespace

uint16_t crc16(uint16_t crc, const void* data, size_t size) {
  auto p = static_cast<const unsigned char*>(data);
  while (size >= 8) {
    unsigned x = crc ^ (p[0] | p[1] << 8);
    crc = static_cast<uint16_t>(kT[7][x & 0xFF] ^ kT[6][x >> 8] ^ kT[5][p[2]] ^ kT[4][p[3]] ^ kT[3][p[4]] ^
                                kT[2][p[5]] ^ kT[1][p[6]] ^ kT[0][p[7]]);
    p += 8;
    size -= 8;
  }
  while (size--) crc = static_cast<uint16_t>(kT[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8));
  return crc;
}

}  // namespace platform::archive
