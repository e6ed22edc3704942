// Saving one file over a set of removable disks and restoring it.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/win/types.h"
#include "shared/export.h"

namespace yorb::file {

inline constexpr size_t kVolumeChunk = 65536;

bool file_copy_multi_volume(HWND owner, const char* caption, std::string_view source, std::string_view destination,
                            std::string_view title, uint32_t capacity);

}  // namespace yorb::file

// Copies `source` to `destination` over the first removable drive. When the
// destination lies on it, the file is saved part by part on as many disks
// of `capacity` bytes as it needs, each with its control record; when the
// source lies on it, the disks are asked for in order and joined into the
// destination, which is replaced only once the whole file has arrived.
// `title` names the set in every disk prompt. TRUE when the copy is
// complete; FALSE when the user cancelled, when neither side (or both) is
// on the removable drive, and after a consistency check failed.
YORB_EXPORT BOOL FileCopyMultiVolume(HWND owner, const char* caption, const char* source, const char* destination,
                                     const char* title, DWORD capacity);
