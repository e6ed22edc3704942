// Data-file names as callers give them (the system's drive-letter or
// network form, or a native path) turned into native paths.
#pragma once
#include <string>
#include <string_view>

namespace btrieve {

// The native path for a name; a relative name starts at `current` (the
// manager's current directory, native) when that is set, else at the drive
// table's current directory. Empty when the name cannot be mapped.
std::string native_path(std::string_view name, const std::string& current);

}  // namespace btrieve
