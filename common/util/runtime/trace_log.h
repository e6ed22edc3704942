// The trace log: one time-stamped line per call, appended to a file the
// caller names in the system's path form. A "?" as the path's first
// character is replaced, in the caller's buffer, by the letter of the first
// fixed drive before the file is opened.
#pragma once
#include <cstdint>
#include <string>

#include "shared/export.h"

// Appends "[MM:DD:hh:mm:ss:tttttttttt]" (local month, day, hour, minute,
// second and the tick count right-aligned in 10), the text byte for byte
// and CR LF. The file is opened and closed on every call. A file that
// cannot be opened shows "デバック環境と違います。(path)" and the line is lost.
YORB_EXPORT void Spy(char* path, const char* text);
// Same path rule and message, but writes nothing: a missing file is
// created empty, an existing one left as it is.
YORB_EXPORT void Dummy(char* path, const char* text);

namespace yorb::runtime {

// The 27-character stamp of a trace line.
std::string trace_stamp(int month, int day, int hour, int minute, int second, uint32_t tick);

}  // namespace yorb::runtime
