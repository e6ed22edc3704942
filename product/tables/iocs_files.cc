// The keyed record files of the product: names, option string, file
// specifications and the pointers of the control block into the first
// record area.
//
// The specifications describe each file's records as its record image and
// its keys as the key values the key pointers give, so that a keyed read
// finds what the key buffer holds:
// - file 1 keeps its whole 1,884-byte image, on 4,096-byte pages (a
//   512-byte page cannot hold the record);
// - file 2's image (11,308 bytes) does not fit the 2,049-byte data buffer;
//   its records are the member's own columns up to f02022 (257 bytes), the
//   fifty-entry lists behind them stay off the keyed files;
// - every key is exactly the fields of its key buffer with the buffer's
//   length, duplicates allowed where the table's index allows them.
#include "product/tables/iocs_files.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tables {
namespace {

// Key flags of the create layout.
constexpr uint16_t kDup = 0x0001;
constexpr uint16_t kModifiable = 0x0002;
constexpr uint16_t kBinary = 0x0004;
constexpr uint16_t kSegmented = 0x0010;  // the key goes on in the next segment
constexpr uint16_t kDupMod = kDup | kModifiable;

struct FileDef {
  uint16_t record_length;
  uint16_t page_size;
  std::vector<KeySegment> segments;  // keys one after another
};

// Files 1 to 20.
const std::array<FileDef, 20>& file_defs() {
  static const std::array<FileDef, 20> defs = {{
      {sizeof(F010Record), 4096, {{1, 1, 0}}},
      {257, 2048, {{1, 2, kBinary}, {24, 16, kDupMod}}},
      {sizeof(F030Record), 1536, {{1, 2, kBinary}}},
      {sizeof(F040Record), 2048, {{1, 2, kBinary}}},
      {sizeof(F050Record), 2560, {{1, 4, kBinary}}},
      {sizeof(F060Record),
       512,
       {{1, 2, kBinary | kSegmented}, {3, 2, kBinary}, {3, 2, kBinary | kSegmented}, {1, 2, kBinary}}},
      {sizeof(F070Record), 2048, {{1, 4, kBinary}}},
      {sizeof(F080Record), 3072, {{1, 4, kDupMod | kBinary | kSegmented}, {5, 1, kDupMod | kBinary}}},
      {sizeof(F090Record), 512, {{1, 1, kBinary | kSegmented}, {2, 27, 0}}},
      {sizeof(F100Record),
       4096,
       {{1, 2, kBinary | kSegmented}, {24, 11, kSegmented}, {35, 2, kBinary | kSegmented}, {58, 11, 0}}},
      {sizeof(F110Record), 512, {{1, 4, 0}}},
      {sizeof(F120Record), 512, {{1, 8, 0}}},
      {sizeof(F130Record), 512, {{1, 1, kBinary}}},  // f13001, the one byte its key buffer holds
      {sizeof(F140Record), 2560, {{1, 1, 0}}},
      {sizeof(SpareFileRecord), 1024, {{1, 1, 0}}},
      {sizeof(SpareFileRecord), 512, {{1, 1, 0}}},
      {sizeof(SpareFileRecord), 512, {{1, 1, 0}}},
      {sizeof(SpareFileRecord), 512, {{1, 1, 0}}},
      {sizeof(SpareFileRecord), 512, {{1, 1, 0}}},
      {sizeof(SpareFileRecord), 512, {{1, 1, 0}}},
  }};
  return defs;
}

void put16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}

int16_t get16(const uint8_t* at) { return static_cast<int16_t>(at[0] | (at[1] << 8)); }

constexpr size_t kHeadSize = 16;
constexpr size_t kSegmentSize = 16;

// Length of the key-1 value of files 1 to 20 (and 51 to 70).
constexpr uint16_t kKey1Length[20] = {1, 2, 2, 2, 4, 4, 4, 5, 28, 26, 4, 8, 1, 1, 1, 1, 1, 1, 1, 1};

void point_key(IocsBlock& iocs, unsigned file_no, int key, uint8_t* at, uint16_t length) {
  int s = iocs_slot(static_cast<int>(file_no));
  iocs.KeyPtr[s][key - 1] = at;
  iocs.KeyLength[s][key - 1] = length;
}

}  // namespace

std::string iocs_option_string(std::string_view data_folder) {
  return "/M:64 /P:4096 /B:16 /F:40 /L:20 /N:12 /T:" + std::string(data_folder) + "BTRIEVE.TRN";
}

std::string iocs_file_path(std::string_view data_folder, unsigned file_no) {
  if (file_no < 1 || file_no > 99) return {};
  char name[16];
  std::snprintf(name, sizeof name, "F%02u0.DBX", file_no);
  return std::string(data_folder) + name;
}

bool write_file_spec(unsigned file_no, uint8_t* spec) {
  std::memset(spec, 0, kIocsFileSpecSize);
  if (file_no >= 51 && file_no <= 61) file_no -= 50;
  if (file_no < 1 || file_no > file_defs().size()) return false;
  const FileDef& def = file_defs()[file_no - 1];
  uint16_t keys = 0;
  uint8_t* at = spec + kHeadSize;
  for (const KeySegment& seg : def.segments) {
    put16(at, seg.position);
    put16(at + 2, seg.length);
    put16(at + 4, seg.flags);
    at += kSegmentSize;
    if (!(seg.flags & kSegmented)) ++keys;
  }
  put16(spec, def.record_length);
  put16(spec + 2, def.page_size);
  put16(spec + 4, keys);
  return true;
}

int16_t spec_record_length(const uint8_t* spec) { return get16(spec); }
int16_t spec_page_size(const uint8_t* spec) { return get16(spec + 2); }

uint16_t extended_count(const uint8_t* spec) {
  int divisor = spec_record_length(spec) + 6;
  if (divisor <= 0) return 0;
  return static_cast<uint16_t>((spec_page_size(spec) - 2) / divisor);
}

void lay_out_paths(IocsBlock& iocs, std::string_view data_folder) {
  for (int n = 1; n <= kIocsFileSlots; ++n) {
    char* slot = iocs.FilePath[iocs_slot(n)];
    std::string path = iocs_file_path(data_folder, static_cast<unsigned>(n));
    size_t length = std::min(path.size(), kIocsFilePathSize - 1);
    std::memcpy(slot, path.data(), length);
    slot[length] = '\0';
  }
}

// Files 50 + m have the images of file m in their own group of the area.
void lay_out_pointers(IocsBlock& iocs, RecordArea& area) {
  for (unsigned base : {0u, 50u}) {
    for (unsigned m = 1; m <= 20; ++m) {
      FileSlot images = file_slot(area, base + m);
      iocs.RecordPtr[iocs_slot(static_cast<int>(base + m))] = images.record;
      point_key(iocs, base + m, 1, images.key, kKey1Length[m - 1]);
    }
    point_key(iocs, base + 2, 2, file_slot(area, base + 2).key + offsetof(F020Key, f02003), sizeof(F020Key::f02003));
    point_key(iocs, base + 6, 2, file_slot(area, base + 6).key + offsetof(F060Key, Key2), sizeof(F060Key::Key2));
  }
}

}  // namespace tables
