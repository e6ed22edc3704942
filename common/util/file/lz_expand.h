// The classic LZ expansion of files compressed into the "SZDD" format, as
// the platform's LZ copy does it: a file that is not in that format is
// copied unchanged.
//
// Format: "SZDD" 88 F0 27 33, the method byte 'A', one byte of the
// original name (its last character), the expanded size (u32 LE), then the
// data: a flag byte whose bits, lowest first, tell a literal byte (1) from
// a two-byte reference (0) into a 4,096-byte window that starts filled with
// blanks at position 4,096 - 16. A reference holds the position (12 bits:
// the first byte and the high half of the second) and the length (the low
// half of the second byte + 3).
#pragma once
#include <cstdint>

#include "common/util/file/file_handle.h"

namespace yorb::file {

// The platform's LZ error codes.
inline constexpr int64_t LZERROR_BADINHANDLE = -1;
inline constexpr int64_t LZERROR_BADOUTHANDLE = -2;
inline constexpr int64_t LZERROR_READ = -3;
inline constexpr int64_t LZERROR_WRITE = -4;
inline constexpr int64_t LZERROR_UNKNOWNALG = -8;

// Copies `in` from its start to `out`, expanding it when it is in the SZDD
// format; the result is the number of bytes written, or an LZ error code. The
// expansion stops at the end of the input or at the size the header gives.
int64_t lz_copy(HFILE in, HFILE out);

}  // namespace yorb::file
