// Expanding a compressed file.
#pragma once
#include <string_view>

#include "platform/win/types.h"
#include "shared/export.h"

namespace yorb::file {

bool file_expand(HWND owner, const char* caption, std::string_view source, std::string_view destination);

}  // namespace yorb::file

// Expands `source` (SZDD format) into `destination`; a file that is not
// compressed is copied unchanged. The destination is replaced only when the
// expansion succeeded. TRUE when it produced at least one byte; otherwise
// an OK box names the source and the LZ error code (as a positive number;
// 0 when nothing came out) and the result is FALSE.
YORB_EXPORT BOOL FileExpand(HWND owner, const char* caption, const char* source, const char* destination);
