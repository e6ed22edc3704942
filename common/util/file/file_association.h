// The program that opens files of a given extension.
#pragma once
#include <cstddef>

#include "platform/win/types.h"
#include "shared/export.h"

// Size of the output buffer FileAssociationRelatedStringFromRegistry fills.
inline constexpr size_t FILE_ASSOCIATION_BUFFER_SIZE = 270;

// Puts into `out` (at least 270 bytes) the path of the program that opens
// files of `extension` (with or without its leading dot), or the empty
// text after an OK box "fault AssocQueryString()" when there is none. A
// path that does not fit ends the program. Always FALSE: callers look at
// the buffer.
YORB_EXPORT BOOL FileAssociationRelatedStringFromRegistry(HWND owner, const char* caption, const char* extension,
                                                          char* out);
