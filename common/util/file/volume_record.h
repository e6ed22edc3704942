// The control record of a multi-volume disk set: the 18-byte file CONTROL
// in the root of every disk of the set.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#pragma pack(push, 1)
struct VolumeControlRecord {
  char FileName[12];   // name and extension of the data file, NUL-padded
  uint8_t Reserved;    // 0 (the NUL of a 12-byte name)
  uint32_t TotalSize;  // size of the whole file, little-endian
  uint8_t DiskNumber;  // this disk's place in the set, from 1
};
#pragma pack(pop)
static_assert(sizeof(VolumeControlRecord) == 18);
static_assert(offsetof(VolumeControlRecord, Reserved) == 12);
static_assert(offsetof(VolumeControlRecord, TotalSize) == 13);
static_assert(offsetof(VolumeControlRecord, DiskNumber) == 17);

namespace yorb::file {

// The name and extension of a path in the system's form, cut to 12 bytes
// without splitting a double-byte character.
void set_record_name(VolumeControlRecord& record, std::string_view win_path);

}  // namespace yorb::file
