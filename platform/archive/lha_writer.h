// Writes LHA archives with level-2 headers: files stored (-lh0-) or
// compressed (-lh5-), names in the archive's own form (Shift-JIS bytes,
// folders separated by 0xFF in the directory field).
#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archive/part_file.h"

namespace platform::archive {

enum class Method { Store, Lh5 };

struct NewEntry {
  std::vector<std::string> folders;  // path components above the file
  std::string name;                  // the file's own name
  std::string_view data;
  std::time_t mtime = 0;
  Method method = Method::Lh5;
};

// One level-2 header followed by the file's packed data. -lh5- falls back
// to -lh0- when compressing would not make the file smaller, as LHA
// archivers do. Returns the method written ("-lh0-" or "-lh5-") and the
// packed size.
struct Written {
  std::string method;
  uint32_t packed = 0;
};
Written write_entry(std::string& out, const NewEntry& entry);

// A file to store, read through its open descriptor.
struct FileEntry {
  std::vector<std::string> folders;
  std::string name;
  int fd = -1;
  uint64_t size = 0;  // its length when it was found; exactly this is stored
  std::time_t mtime = 0;
  Method method = Method::Lh5;
};
enum class FileWrite { ok, read_failed, write_failed, too_large };

// The same entry as write_entry() makes, written at the end of `out` a
// piece at a time (the header is written first and completed once the
// packed size and CRC are known), so that no more than a piece of the
// file is held.
FileWrite write_file_entry(PartFile& out, const FileEntry& entry, Written& written);

// The byte that ends an archive.
inline void write_end(std::string& out) { out += '\0'; }

}  // namespace platform::archive
