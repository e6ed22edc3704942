// Reading and rewriting the exchange file by its path in the system's form
// ("C:\R77140\DATA\TOVX.DAT", mapped through the drive table).
#pragma once
#include <cstdint>
#include <string_view>

#include "shared/tovx_record.h"

namespace search {

// Results of read_exchange_file (ComRecToComMem's results).
enum : uint8_t {
  kReadDone = 0,
  kReadCannotOpen = 1,
  kReadNotWhole = 2,  // shorter than a record, or a number its member cannot hold
  kReadCloseFailed = 3,
};

// Results of write_exchange_file (ComMemToComRec's results).
enum : uint8_t {
  kWriteDone = 0,
  kWriteCannotCreate = 1,  // no file could be created (or put in place)
  kWriteShort = 2,         // fewer bytes than a record were written; file unchanged
  kWriteCloseFailed = 3,
  kWriteFieldTooNarrow = 4,  // a text does not fit its field; nothing written
  kWriteTorn = 5,  // written in place, stopped short and not taken back: neither record
};

// Reads the record at `path` into `record`; on any failure `record` is left
// as it was. Only a regular file is read: a link, a FIFO or a device at the
// path cannot be opened (and never blocks the call).
uint8_t read_exchange_file(std::string_view path, TovxRecord& record);

// Writes `record` to `path`: into a new file in the same folder, which then
// takes the old file's place in one rename, so a reader never sees a half
// written record and a failure leaves the old file as it was. An existing
// file must be a regular file (never a link) that the caller may write; it
// keeps its permission bits and owner. Where the owner cannot be handed on
// to the new file, the old one is rewritten in place, its bytes kept to be
// written back when the new record does not go in whole (kWriteShort, the
// file as it was); kWriteTorn only when even that fails. A file that the
// caller may write but not read is not rewritten in place.
uint8_t write_exchange_file(std::string_view path, const TovxRecord& record);

}  // namespace search
