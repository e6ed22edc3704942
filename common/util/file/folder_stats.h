// Counting the files of a folder tree and adding up its size.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/win/types.h"
#include "shared/export.h"

namespace yorb::file {

uint16_t file_count(HWND owner, std::string_view folder);
uint64_t folder_size(std::string_view folder);

}  // namespace yorb::file

// The number of non-empty files whose names do not begin with "." in the
// folder and, recursively, in its plain sub-folders (links are not
// followed), kept in 16 bits. The original takes the folder as a framework
// string by value; here it is the text itself.
YORB_EXPORT uint16_t FileCount(HWND owner, const char* folder);
// The total size in bytes of every file below the folder (dot-files
// included, links to folders not followed); 0 when it cannot be listed.
// `word` is only handed on to the recursive calls.
YORB_EXPORT uint64_t GetFolderSize(DWORD word, const char* folder);
