// Today's local date and time. Owner and caption are not used.
#pragma once
#include "platform/win/types.h"
#include "shared/date_record.h"
#include "shared/export.h"

#include <cstdint>

namespace yorb::date {

// A moment (seconds since 1970) as the suite's local broken-down time: all
// nine fields, the month counted 1-12, the year in full. False when the
// time cannot be converted; `out` is then unchanged.
bool to_tm_record(int64_t seconds, TmRecord* out);

}  // namespace yorb::date

// Fills all nine fields with the local time now, the month counted 1-12 and
// the year in full (unlike the C library).
YORB_EXPORT void Today(HWND owner, const char* caption, TmRecord* now);
