// Paths in the system's own form ("C:\R77140\DATA\R77140.INI") mapped onto
// the folders of the drive table.
//
// - "X:\..." lies in drive X's folder; "?" as the drive letter stands for
//   the first fixed drive; "\..." is the root of the current drive;
//   "X:name" and a plain relative path start at the current directory;
//   "\\server\share\..." lies below <root>/UNC/server/share.
// - "\" and "/" both separate; "." and ".." are resolved without leaving
//   the drive; trailing dots and blanks of a name are dropped, as the
//   platform drops them. The walk steps whole Shift-JIS characters.
// - Each name that exists is found ignoring case (codepage::fold_char), so
//   "c:\r77140\data" finds the folder created as "R77140\DATA"; names that
//   do not exist yet are kept as given, so creating works too.
// - Names stay Shift-JIS bytes on disk: no conversion happens here.
// - "NUL" (any case, any folder) is the null device.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/drives.h"

namespace platform::fs {

struct ParsedPath {
  char drive = 0;                    // 'A'-'Z'; 0 for a network path
  std::string server, share;         // network paths only
  std::vector<std::string> names;    // components after resolving . and ..
};

// Splits a path in the system's form; nullopt when it names no drive the
// table knows ("?" with no fixed drive, a letter that is not configured),
// or when it is empty.
std::optional<ParsedPath> parse_path(std::string_view win_path, const DriveMap& map);

// The native path for a path in the system's form (see above).
std::optional<std::filesystem::path> to_native(std::string_view win_path);
std::optional<std::filesystem::path> to_native(std::string_view win_path, const DriveMap& map);

// The system's form of a native path inside a drive folder, "" elsewhere.
std::string to_windows(const std::filesystem::path& native);

// The drive type of a root ("C:\", "c:", "?:\"), as the platform's
// drive-type query answers: DRIVE_NO_ROOT_DIR when there is no such drive.
UINT drive_type(std::string_view root);

// The first letter A-Z whose drive has this type, else 0.
char drive_letter(UINT type);

// The platform's own folder, "X:\WINDOWS" on the first fixed drive X
// (empty when there is none): where profiles named without a folder live.
std::string windows_directory();

// Joins a folder and a name with one "\" between them.
std::string join(std::string_view folder, std::string_view name);

}  // namespace platform::fs
