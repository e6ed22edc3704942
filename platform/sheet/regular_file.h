// Reading a file a user named (a layout, a picture) whole. Only a regular
// file is read: a FIFO or a device would block or never end. Throws
// SheetError: NotFound when it does not exist, Failed when it is no
// regular file, is larger than `limit` or cannot be read.
#pragma once
#include <cstddef>
#include <string>

namespace platform::sheet {

std::string read_regular_file(const std::string& native_path, size_t limit);

}  // namespace platform::sheet
