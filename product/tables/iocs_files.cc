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
      {sizeof(F130Record), 512, {{1, 2, kBinary}}},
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

// Key pointers and lengths of one file slot.
struct KeyPlace {
  uint8_t* at;
  uint16_t length;
};

template <class F>
void point(IocsBlock& iocs, unsigned file_no, F& images, KeyPlace key1, KeyPlace key2 = {nullptr, 0}) {
  int s = iocs_slot(static_cast<int>(file_no));
  iocs.RecordPtr[s] = reinterpret_cast<uint8_t*>(&images.Record);
  iocs.KeyPtr[s][0] = key1.at;
  iocs.KeyLength[s][0] = key1.length;
  if (key2.at) {
    iocs.KeyPtr[s][1] = key2.at;
    iocs.KeyLength[s][1] = key2.length;
  }
}

template <class F>
uint8_t* key_of(F& images) {
  return reinterpret_cast<uint8_t*>(&images.Key);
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
void lay_out_pointers(IocsBlock& iocs, RecordArea& a) {
  for (unsigned base : {0u, 50u}) {
    bool low = base == 0;
    auto& f01 = low ? a.File01 : a.File51;
    auto& f02 = low ? a.File02 : a.File52;
    auto& f03 = low ? a.File03 : a.File53;
    auto& f04 = low ? a.File04 : a.File54;
    auto& f05 = low ? a.File05 : a.File55;
    auto& f06 = low ? a.File06 : a.File56;
    auto& f07 = low ? a.File07 : a.File57;
    auto& f08 = low ? a.File08 : a.File58;
    auto& f09 = low ? a.File09 : a.File59;
    auto& f10 = low ? a.File10 : a.File60;
    auto& f11 = low ? a.File11 : a.File61;
    auto& f12 = low ? a.File12 : a.File62;
    auto& f13 = low ? a.File13 : a.File63;
    auto& f14 = low ? a.File14 : a.File64;
    point(iocs, base + 1, f01, {key_of(f01), 1});
    point(iocs, base + 2, f02, {key_of(f02), 2}, {reinterpret_cast<uint8_t*>(f02.Key.f02003), 16});
    point(iocs, base + 3, f03, {key_of(f03), 2});
    point(iocs, base + 4, f04, {key_of(f04), 2});
    point(iocs, base + 5, f05, {key_of(f05), 4});
    point(iocs, base + 6, f06, {key_of(f06), 4}, {reinterpret_cast<uint8_t*>(&f06.Key.Key2), 4});
    point(iocs, base + 7, f07, {key_of(f07), 4});
    point(iocs, base + 8, f08, {key_of(f08), 5});
    point(iocs, base + 9, f09, {key_of(f09), 28});
    point(iocs, base + 10, f10, {key_of(f10), 26});
    point(iocs, base + 11, f11, {key_of(f11), 4});
    point(iocs, base + 12, f12, {key_of(f12), 8});
    point(iocs, base + 13, f13, {key_of(f13), 1});
    point(iocs, base + 14, f14, {key_of(f14), 1});
    auto& f15 = low ? a.File15 : a.File65;
    auto& f16 = low ? a.File16 : a.File66;
    auto& f17 = low ? a.File17 : a.File67;
    auto& f18 = low ? a.File18 : a.File68;
    auto& f19 = low ? a.File19 : a.File69;
    auto& f20 = low ? a.File20 : a.File70;
    point(iocs, base + 15, f15, {key_of(f15), 1});
    point(iocs, base + 16, f16, {key_of(f16), 1});
    point(iocs, base + 17, f17, {key_of(f17), 1});
    point(iocs, base + 18, f18, {key_of(f18), 1});
    point(iocs, base + 19, f19, {key_of(f19), 1});
    point(iocs, base + 20, f20, {key_of(f20), 1});
  }
}

}  // namespace tables
