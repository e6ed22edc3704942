// A data file's definition as the create buffer gives it: record length,
// page size, flags and keys; and the stat buffer built from it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/btrieve/key_def.h"

namespace btrieve {

struct FileDef {
  uint16_t record_length = 0;  // fixed part of a variable-length record
  uint16_t page_size = 0;
  uint16_t file_flags = 0;
  uint8_t duplicate_pointers = 0;
  uint16_t preallocation = 0;
  std::vector<KeyDef> keys;
  // The head and segment specifications as created (counts zero); this is
  // what the storage keeps and what open reads back.
  std::string spec;

  bool variable_length() const;
  size_t segment_count() const;
  // Bytes of the stat reply: head plus one 16-byte entry per segment.
  size_t stat_size() const;
  // Writes the stat reply (stat_size() bytes).
  void write_stat(uint8_t* out, uint32_t records, const std::vector<uint32_t>& unique_counts) const;
};

// Reads and checks a create buffer of `length` bytes. Returns the status:
// 22 short buffer, 24 page size, 26 number of keys, 27 key position,
// 28 record length, 29 key length, 45 inconsistent key flags, 48 alternate
// sequences (not kept), 49 key type.
int16_t parse_file_def(const uint8_t* buffer, size_t length, FileDef& out);

}  // namespace btrieve
