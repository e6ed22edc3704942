// Dates a number of months later or earlier, on yyyymmdd numbers.
#pragma once
#include <cstdint>

#include "shared/export.h"

// The same day `months` months later. The last day of a month goes to the
// last day of the target month; a day the target month lacks becomes its
// last day (2023-01-30 + 1 is 2023-02-28). 0 when the result would fall
// before year 1 or beyond 32 bits.
YORB_EXPORT uint32_t MonthLater(uint32_t date, uint8_t months);
// As MonthLater, `months` months earlier.
YORB_EXPORT uint32_t MonthBefore(uint32_t date, uint8_t months);
