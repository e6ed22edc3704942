// Reading LHA archives: entries one after another with their header
// fields (lha_header.h), each readable once, decompressed by liblhasa's
// decoders and never past the length its header declares.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/archive/lha_header.h"

namespace platform::archive {

class LhaReader {
 public:
  explicit LhaReader(const std::filesystem::path& archive);
  // The archive open as `fd` (read from its start; the descriptor stays
  // the caller's).
  explicit LhaReader(int fd);
  ~LhaReader();
  LhaReader(const LhaReader&) = delete;
  LhaReader& operator=(const LhaReader&) = delete;

  bool is_open() const;
  // The next entry; false at the end of the archive or when it is damaged
  // or cut short (error() then says what is wrong).
  bool next(EntryHeader& header);
  // Empty while the archive reads well.
  const std::string& error() const;
  // Decompressed bytes of the current entry; 0 at its end or on an error.
  size_t read(void* buffer, size_t size);
  // Decompresses the current entry and compares its length and CRC.
  bool check();
  // Whether the method of the current entry is one the reader knows.
  bool method_known() const;
  // Where the archive starts: 0, or the length of a self-extracting stub.
  uint64_t start() const;

 private:
  void open(std::FILE* file);
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace platform::archive
