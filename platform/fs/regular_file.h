// Opening a file that someone named for reading, only when it is a regular
// file: a FIFO without a writer, a device or a folder would block the
// reader or never end, so they are refused without waiting on them.
#pragma once

namespace platform::fs {

enum class Links { kFollow, kRefuse };

// Returned for a path that is there but is no regular file.
inline constexpr int kNotRegularFile = -2;

// A descriptor whose reads wait as usual; -1 (errno of the open) when the
// path cannot be opened (with Links::kRefuse, a symbolic link: ELOOP),
// kNotRegularFile when it is no regular file.
int open_regular_for_read(const char* native_path, Links links);

}  // namespace platform::fs
