// Data-file names as callers give them (the system's drive-letter form or a
// native path) turned into native paths.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace btrieve {

// The native path for a name, relative names taken from `current` when it
// is not empty; empty when the name cannot be mapped.
std::string native_path(std::string_view name, const std::string& current);

// Replaces the mapping of drive-letter names (tests, other front ends);
// null restores the default. Returns nothing: the mapping is process-wide.
void set_drive_mapper(std::function<std::string(std::string_view)> mapper);

}  // namespace btrieve
