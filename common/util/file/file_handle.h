// Files opened by path in the system's form ("C:\R77140\DATA\X.DAT"),
// behind the platform's 32-bit file handles. A handle is the descriptor
// number; HFILE_ERROR marks a failed open. Offsets count bytes from the
// start of the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

using HFILE = int32_t;
inline constexpr HFILE HFILE_ERROR = -1;

namespace yorb::file {

// The native path of a path in the system's form; nullopt when its drive
// does not exist.
std::optional<std::filesystem::path> native_path(std::string_view win_path);

// True when anything (file or folder) exists under the path.
bool path_exists(std::string_view win_path);
// True when the path names a symbolic link (which folder walks never enter).
bool is_link(std::string_view win_path);

HFILE open_for_read(std::string_view win_path);
// Opens only a regular file for reading: a link, FIFO, device or folder at
// the path is refused (HFILE_ERROR) without blocking on it.
HFILE open_regular_for_read(std::string_view win_path);
// Creates the file, or empties an existing one, for reading and writing.
HFILE create_file(std::string_view win_path);
bool close_file(HFILE file);
// Removes a file (never a folder).
bool remove_file(std::string_view win_path);

// The length of an open file, or -1.
int64_t file_length(HFILE file);
// One seek and one platform read or write at `offset`; -1 on failure.
int64_t read_at(HFILE file, int64_t offset, void* buf, size_t count);
int64_t write_at(HFILE file, int64_t offset, const void* buf, size_t count);
// Reads at the file's current position; -1 on failure.
int64_t read_here(HFILE file, void* buf, size_t count);
int64_t write_here(HFILE file, const void* buf, size_t count);

}  // namespace yorb::file
