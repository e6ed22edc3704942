// The idle-interval test of the record layers and its two setters, on the
// process-wide CheckTime and CheckInterval.
#pragma once
#include <cstdint>

#include "shared/export.h"

namespace dbms {

// TRUE when more than CheckInterval seconds of the day lie between the
// previous test (in any process) and now; every call restarts the interval.
// Only the time of day counts, so a test across midnight reports FALSE.
bool CheckIntervalElapsed();

}  // namespace dbms

// Sets the hour, minute and second of CheckTime to 0 (the date stays), so
// the next test measures from midnight. The arguments are not used.
YORB_EXPORT void DBMS_TIME_RESET(uint32_t, uint32_t, uint32_t);
YORB_EXPORT void IOCS_TIME_RESET(uint32_t, uint32_t, uint32_t);
// CheckInterval <- seconds (the fourth argument); the first three are not used.
YORB_EXPORT void DBMS_INTERVAL_SET(uint32_t, uint32_t, uint32_t, uint32_t seconds);
YORB_EXPORT void IOCS_INTERVAL_SET(uint32_t, uint32_t, uint32_t, uint32_t seconds);
