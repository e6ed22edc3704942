// The exchange file of the external parts-data system: one record of
// 148,058 bytes without separators (a 58-byte header, then 500 rows of 296
// bytes) of fixed-width fields. Numbers are unsigned decimal with leading
// zeros, texts Shift-JIS padded with blanks. These functions turn the
// file's image into a TovxRecord and back; they never touch a file.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "shared/tovx_record.h"

namespace search {

inline constexpr std::size_t kExchangeHeaderSize = 58;
inline constexpr std::size_t kExchangeRowSize = 296;
inline constexpr std::size_t kExchangeFileSize = kExchangeHeaderSize + kExchangeRowSize * kTovxRows;
static_assert(kExchangeFileSize == 148058);

// Where a conversion stopped: the field's name and, for a row field, its
// row (-1 for the header). `field` is null when nothing went wrong.
struct ExchangeFault {
  const char* field = nullptr;
  int row = -1;
  explicit operator bool() const { return field != nullptr; }
};

// Reads a whole image (exactly kExchangeFileSize bytes) into `record`.
// Each number is read from its own field only (commas ignored, leading
// blanks skipped, reading stops at the first byte that cannot continue it,
// no digits read as 0); a number that its member cannot hold (negative,
// too large) is a fault. On a fault, or an image of another size, `record`
// is left as it was.
ExchangeFault parse_exchange(std::string_view image, TovxRecord& record);

// Writes `record` as an image into `image`. A number with more digits than
// its field keeps its first digits; a text without its NUL inside its
// member is a fault (the field would be cut), and `image` is then left as
// it was.
ExchangeFault format_exchange(const TovxRecord& record, std::string& image);

}  // namespace search
