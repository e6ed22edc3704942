// Helpers shared by the date tests: a record that starts out with known
// bytes, and the day-by-day walk over a span of dates.
#pragma once
#include <cstring>

#include "shared/date_record.h"

namespace datetest {

// Every byte set to `fill`, so that untouched fields show.
inline DateRecord record_filled_with(unsigned char fill) {
  DateRecord rec;
  std::memset(&rec, fill, sizeof rec);
  return rec;
}

inline constexpr const char* kBlankName = "            ";

}  // namespace datetest
