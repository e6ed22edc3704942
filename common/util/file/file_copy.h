// Copying one file through a large buffer.
#pragma once
#include <string_view>

#include "platform/win/types.h"
#include "shared/export.h"

namespace yorb::file {

inline constexpr size_t kCopyBlock = 655360;

// See FileCopy.
bool file_copy(HWND owner, const char* caption, std::string_view source, std::string_view destination);

}  // namespace yorb::file

// Copies `source` to `destination`. The copy is written beside the
// destination under a temporary name and renamed over it only when it is
// complete, so a failed copy leaves the former destination as it was.
// TRUE when copied, FALSE after a short read or write. A missing source, a
// destination that cannot be replaced, created or closed end the program.
YORB_EXPORT BOOL FileCopy(HWND owner, const char* caption, const char* source, const char* destination);
