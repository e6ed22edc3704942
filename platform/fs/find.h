// Folder listings by wildcard pattern in the system's form, as the C
// library's find-first/find-next give them: "*" any run of characters,
// "?" one character, names compared ignoring case; "*.*" matches every
// name (also one without a dot) and "name.*" also matches "name".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::fs {

// File attributes as the platform numbers them. This file system keeps no
// archive, hidden or system bit: a file reports only read-only (no write
// permission for its owner) and a folder the directory bit.
enum : uint32_t { ATTR_READONLY = 0x01, ATTR_DIRECTORY = 0x10 };

struct FindEntry {
  std::string name;  // Shift-JIS bytes as stored
  uint32_t attributes = 0;
  uint64_t size = 0;
  int64_t write_time = 0;  // seconds since 1970
};

bool match_wildcard(std::string_view pattern, std::string_view name);

// Entries of the folder that the pattern's last name matches, "." and ".."
// first as the platform lists them, then the rest in name order. An
// unknown drive or a missing folder gives an empty list.
std::vector<FindEntry> find_files(std::string_view win_pattern);

}  // namespace platform::fs
