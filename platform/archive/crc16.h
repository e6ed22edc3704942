// The CRC-16 of LHA archives (polynomial 0xA001 reflected, start 0), over
// file data and over level-2 headers.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform::archive {

uint16_t crc16(uint16_t crc, const void* data, size_t size);

}  // namespace platform::archive
