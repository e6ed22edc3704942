// The month calendar: a modal dialog that starts at today's month, pages
// by month and shows holidays in red, other days in blue.
#pragma once
#include <string>

#include "platform/win/types.h"
#include "shared/date_record.h"
#include "shared/export.h"

// `colors` (21 entries) is kept for the callers' sake and not used.
YORB_EXPORT void Calendar(HWND owner, const char* caption, const COLORREF* colors);

namespace yorb32 {

inline constexpr int kCalendarTemplate = 135;
inline constexpr COLORREF kHolidayColor = 0x0000FF, kWeekdayColor = 0xFF0000;

// One cell's caption and colour for year/month: cell 1 is the header,
// 2-43 the days (Sunday first). Empty caption for a cell with no day.
struct CalendarCell {
  std::string caption;
  COLORREF color = 0;
};
CalendarCell calendar_cell(HWND owner, const char* caption, int year, int month, int cell);

}  // namespace yorb32
