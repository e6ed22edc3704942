// Deleting one file, or every file of a folder that matches a pattern.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/win/types.h"
#include "shared/export.h"

namespace yorb::file {

bool file_erase(HWND owner, std::string_view path, uint8_t mode);
void wild_file_erase(HWND owner, const char* caption, std::string_view folder, std::string_view pattern, uint8_t mode);

}  // namespace yorb::file

// Deletes the file. Mode 1 first asks OK/Cancel. Both boxes carry the
// caption "YORBCOMM.DLL" (the caller's caption is not used). TRUE when the
// file is gone (deleted or absent), FALSE when the user declined or the
// deletion failed (after a box).
YORB_EXPORT BOOL FileErase(HWND owner, const char* caption, const char* path, uint8_t mode);
// Deletes without asking every file of the folder whose name matches the
// pattern (a name pattern: one holding a path separator or a drive matches
// nothing). Mode 1 keeps to the folder; any other mode also works through
// its sub-folders, never entering a link and never leaving the folder's
// tree. Files that cannot be deleted are reported and the walk goes on.
// Always TRUE.
YORB_EXPORT BOOL WildFileErase(HWND owner, const char* caption, const char* folder, const char* pattern, uint8_t mode);
