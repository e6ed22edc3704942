// Entry headers of LHA archives, levels 0 to 3, read as they are stored:
// names stay Shift-JIS bytes with their case, folders are split only at
// whole characters (a trail byte 0x5C belongs to its character), and every
// size is checked against the archive's length before it is believed.
#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace platform::archive {

struct EntryHeader {
  std::string path;          // "folder/sub/name" ("/" between components; a leading "/" when stored absolute)
  std::string method;        // "-lh5-", "-lhd-", ...
  uint64_t packed = 0, size = 0;
  uint16_t crc = 0;
  std::time_t mtime = 0;
  int level = 0;
  bool is_folder = false;
  bool is_link = false;      // a symbolic link: never created here
  uint64_t offset = 0;       // where the header starts in the archive
  uint64_t data_offset = 0;  // where the packed data starts; it ends at data_offset + packed
};

// end: the end mark, followed by no more than a writer pads with (fewer
// than 512 bytes of 0x00 or 0x1A). unmarked_end: the file ends (or such
// padding follows) where a header or the end mark should start. A longer
// run of zeros to the end of the file is damage: it is what a crash
// leaves where entries were.
enum class HeaderRead { entry, end, unmarked_end, damaged };

// Reads the header at the stream's position (the archive is `archive_size`
// bytes long) and leaves the stream at the entry's packed data. `error`
// tells what is wrong when the result is damaged.
HeaderRead read_header(std::FILE* file, uint64_t archive_size, EntryHeader& header, std::string& error);

// Where the first entry header lies: 0, or, in a file that starts as a
// program (a self-extracting archive), the first place in its head where
// a whole header starts, read as read_header() reads it. Nothing when a
// program holds no such place. Leaves the stream at that place.
std::optional<uint64_t> find_first_header(std::FILE* file, uint64_t archive_size);

// A stored folder field and file name joined into "/"-separated form:
// 0xFF, a lone "\" and "/" separate folders.
std::string stored_path(std::string_view folder, std::string_view name);

}  // namespace platform::archive
