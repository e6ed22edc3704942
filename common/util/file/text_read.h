// Reading a text file line by line from a byte offset.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/util/file/file_handle.h"
#include "platform/win/types.h"
#include "shared/export.h"

// The buffer TextRead fills: one read block of 6,144 bytes and a NUL. A
// line longer than 6,144 bytes comes back cut to that length.
inline constexpr size_t TEXT_READ_BUFFER_SIZE = 6145;

namespace yorb::file {

inline constexpr size_t kTextReadBlock = 6144;

// Modes: 1 text (the line end is searched character by character in
// Shift-JIS), 2 bytes (searched byte by byte).
// Puts the line that starts at *offset into `buf` (at most size - 1 bytes,
// never half a double-byte character in mode 1, then a NUL) without its
// CR LF and moves *offset behind the CR LF; a last line without CR LF is
// returned too, and *offset then ends behind it. False at the end of the
// text (nothing left, or only the end-of-text mark 0x1A) and for any other
// mode.
bool text_read(HFILE file, LONG* offset, char* buf, size_t size, uint8_t mode);

}  // namespace yorb::file

// text_read into a buffer of TEXT_READ_BUFFER_SIZE bytes.
YORB_EXPORT BOOL TextRead(HFILE file, LONG* offset, char* buf, uint8_t mode);
