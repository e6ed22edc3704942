// The INI path and data directory a data folder gives: on drive C the
// folder itself; elsewhere (another drive, a network path) the same folder
// from "R77140" on, taken on the first fixed disk.
#pragma once
#include <optional>
#include <string>

namespace setup {

struct DataPaths {
  std::string ini_path;  // "C:\R77140\DATA\R77140.INI"
  std::string data_dir;  // "C:\R77140\DATA"
};

// Room of IniPath and DataDir, their NUL included.
inline constexpr std::size_t kPathRoom = 51;

// None when a folder off drive C has no "R77140" after its first two
// characters, or when a path would not fit its 51-byte member.
std::optional<DataPaths> data_paths(const char* data_folder, char fixed_drive);

}  // namespace setup
