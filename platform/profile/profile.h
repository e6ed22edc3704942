// Private profiles (INI files) with the platform's semantics, the way the
// suite's modules read and write R77140.INI and the user's WIN.INI.
//
// Files are named in the system's form ("C:\R77140\DATA\R77140.INI") and
// mapped through platform/fs; a name that is not a full path lies in the
// platform's own folder (fs::windows_directory()). A native absolute path
// ("/...") is taken as it is. Each call reads the file afresh; a write
// holds an exclusive lock on the file while it reads, changes and rewrites
// it, so concurrent writers in other processes do not lose each other's
// keys. Files are created on write (their folder is not).
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/types.h"

namespace platform::profile {

// The native file for a profile name (see above); nullopt for a path on
// a drive that does not exist.
std::optional<std::filesystem::path> profile_path(std::string_view name);

// A profile file by native path.
class Profile {
 public:
  explicit Profile(std::filesystem::path path) : m_path(std::move(path)) {}
  const std::filesystem::path& path() const { return m_path; }

  // The value with blanks around it and one pair of enclosing quotes
  // ('...' or "...") removed; nullopt when the section or key is missing.
  std::optional<std::string> get(std::string_view section, std::string_view key) const;
  std::string get_or(std::string_view section, std::string_view key, std::string_view def) const;
  // The platform's integer reading: a missing key or empty value gives
  // `def`; otherwise an optional sign and the digits that follow (with
  // 0x, 0o or 0b for other bases), 0 when there are none.
  UINT get_int(std::string_view section, std::string_view key, int def) const;
  std::vector<std::string> sections() const;
  std::vector<std::string> keys(std::string_view section) const;

  // False when the file cannot be written.
  bool write(std::string_view section, std::string_view key, std::string_view value);
  bool remove_key(std::string_view section, std::string_view key);
  bool remove_section(std::string_view section);

 private:
  std::filesystem::path m_path;
};

// The platform's calls, buffer semantics included: texts are
// NUL-terminated Shift-JIS; `section` null lists the sections and `key`
// null the keys of the section, each name NUL-terminated and the list
// ended by one more NUL (a list that does not fit is cut and ends in two
// NULs, and size - 2 is returned); a value that does not fit is cut
// (never inside a double-byte character) and NUL-terminated. The result is
// the number of bytes copied without the final NUL. A missing key gives
// `def` (null: empty) without its trailing blanks.
DWORD get_private_profile_string(const char* section, const char* key, const char* def, char* buf, DWORD size,
                                 const char* file);
UINT get_private_profile_int(const char* section, const char* key, int def, const char* file);
// `key` null removes the section, `value` null removes the key. FALSE when
// `section` is null or the file cannot be written.
BOOL write_private_profile_string(const char* section, const char* key, const char* value, const char* file);

// The same on the user's profile WIN.INI (win_ini.h).
DWORD get_profile_string(const char* section, const char* key, const char* def, char* buf, DWORD size);
UINT get_profile_int(const char* section, const char* key, int def);
BOOL write_profile_string(const char* section, const char* key, const char* value);

}  // namespace platform::profile
