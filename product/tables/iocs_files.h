// The product's keyed record files: their names in the data folder, the
// client's option string, the file specifications and the record and key
// pointers into the first record area that A_INITIATE lays out.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/iocs_block.h"
#include "shared/record_area.h"

namespace tables {

// The largest record one transfer can move: the block's data buffer.
inline constexpr int kMaxIocsRecordLength = static_cast<int>(kIocsDataBufferSize);

// "/M:64 ... /T:<data folder>BTRIEVE.TRN"; the folder ends in a backslash.
std::string iocs_option_string(std::string_view data_folder);

// "<data folder>F" + two digits of n + "0.DBX" for n 1-99, else "".
std::string iocs_file_path(std::string_view data_folder, unsigned file_no);

// One key segment of a file specification: position counted from 1.
struct KeySegment {
  uint16_t position;
  uint16_t length;
  uint16_t flags;
};

// Writes the create layout of file n (1-20; files 51-61 copy 1-11) into
// `spec` (880 bytes), which is cleared first. False, with `spec` all zero,
// for a file that has no specification.
bool write_file_spec(unsigned file_no, uint8_t* spec);

// The record length and page size at the head of a specification, read as
// the layer reads them (signed 16-bit).
int16_t spec_record_length(const uint8_t* spec);
int16_t spec_page_size(const uint8_t* spec);

// Records one extended read of the file can return in a page-sized buffer.
uint16_t extended_count(const uint8_t* spec);

// Paths of files 1-99 (the other slots emptied), record pointers of files
// 1-20 and 51-70 into `area`, their key pointers and key lengths.
void lay_out_paths(IocsBlock& iocs, std::string_view data_folder);
void lay_out_pointers(IocsBlock& iocs, RecordArea& area);

}  // namespace tables
