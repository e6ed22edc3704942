// Reading LHA archives through liblhasa: entries one after another with
// their header fields, each readable once, decompressed.
#pragma once
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

namespace platform::archive {

struct EntryHeader {
  std::string path;          // "folder/sub/name" as stored ("/" between components)
  std::string method;        // "-lh5-", "-lhd-", ...
  uint64_t packed = 0, size = 0;
  uint16_t crc = 0;
  std::time_t mtime = 0;
  int level = 0;
  bool is_folder = false;
  bool is_link = false;      // a symbolic link: never created here
};

class LhaReader {
 public:
  explicit LhaReader(const std::filesystem::path& archive);
  ~LhaReader();
  LhaReader(const LhaReader&) = delete;
  LhaReader& operator=(const LhaReader&) = delete;

  bool is_open() const;
  // The next entry; false at the end of the archive (or a damaged header).
  bool next(EntryHeader& header);
  // Decompressed bytes of the current entry; 0 at its end or on an error.
  size_t read(void* buffer, size_t size);
  // Decompresses the current entry and compares its length and CRC.
  bool check();
  // Whether the method of the current entry is one the reader knows.
  bool method_known() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace platform::archive
