// Reading and writing a file region in platform calls of at most 32,768
// bytes, so that large transfers never ask the platform for more at once.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/util/file/file_handle.h"
#include "platform/win/types.h"
#include "shared/export.h"

namespace yorb::file {

inline constexpr size_t kLargeIoPiece = 32768;

// Bytes moved between `offset` of the file and `buf`; a piece that moves
// fewer bytes than asked ends the transfer, a failed call counts as 0.
size_t large_read(HFILE file, int64_t offset, void* buf, size_t count);
size_t large_write(HFILE file, int64_t offset, const void* buf, size_t count);

}  // namespace yorb::file

// The owner and caption are not used. `offset` counts from the start of
// the file; the result is the number of bytes read or written.
YORB_EXPORT DWORD LargeRead(HWND owner, const char* caption, HFILE file, LONG offset, void* buf, DWORD count);
YORB_EXPORT DWORD LargeWrite(HWND owner, const char* caption, HFILE file, LONG offset, const void* buf, DWORD count);
