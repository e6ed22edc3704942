// Comparing two folder trees file by file.
#pragma once
#include <string_view>

#include "platform/win/types.h"
#include "shared/export.h"

namespace yorb::file {

inline constexpr size_t kCompareChunk = 32767;

// See FileComp.
bool file_compare(HWND owner, const char* caption, std::string_view folder1, std::string_view folder2);

}  // namespace yorb::file

// Compares every file of folder 1 (names beginning with "." aside) with the
// file of the same name in folder 2, then the sub-folders the same way
// (links are not followed). A file that cannot be opened or that differs is
// reported in a Yes/No question; No stops the comparison. TRUE when the
// user stopped it, FALSE when it ran to the end.
YORB_EXPORT BOOL FileComp(HWND owner, const char* caption, const char* folder1, const char* folder2);
