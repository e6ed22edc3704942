// The calendar's cells on fixed months, and the dialog paging by month.
#include <algorithm>
#include <vector>

#include "common/dialogs/calendar_dialog.h"
#include "common/dialogs/olec_wrappers.h"
#include "common/util/date/today.h"
#include "olec_fixture.h"

namespace olectest {
namespace {

using yorb32::calendar_cell;
using yorb32::kHolidayColor;
using yorb32::kWeekdayColor;

struct MonthCase {
  int year, month;
  int first_cell;  // where day 1 is: 2 + weekday of the 1st
  int last_cell;
};

TEST(CalendarCells, TheFirstLandsOnItsWeekdayAndTheMonthEndsOnItsLastDay) {
  const MonthCase cases[] = {
      {2026, 2, 2, 29},   // Sunday, common February
      {2026, 6, 3, 32},   // Monday
      {2026, 9, 4, 33},   // Tuesday
      {2026, 4, 5, 34},   // Wednesday
      {2026, 1, 6, 36},   // Thursday
      {2026, 5, 7, 37},   // Friday
      {2026, 8, 8, 38},   // Saturday, 31 days
      {2026, 3, 2, 32},   // Sunday, 31 days
      {2024, 2, 6, 34},   // leap February, Thursday
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month);
    for (int k = 2; k <= 43; ++k) {
      auto cell = calendar_cell(0, "T", c.year, c.month, k);
      if (k < c.first_cell || k > c.last_cell) {
        EXPECT_EQ(cell.caption, "") << k;
      } else {
        char want[16];
        std::snprintf(want, sizeof want, "%2d", k - c.first_cell + 1);
        EXPECT_EQ(cell.caption, want) << k;
      }
    }
  }
}

TEST(CalendarCells, HolidaysAreRedOtherDaysBlue) {
  // February 2026: 1st a Sunday, 11th 建国記念の日, 23rd 天皇誕生日.
  EXPECT_EQ(calendar_cell(0, "T", 2026, 2, 2).color, kHolidayColor);
  EXPECT_EQ(calendar_cell(0, "T", 2026, 2, 3).color, kWeekdayColor);
  EXPECT_EQ(calendar_cell(0, "T", 2026, 2, 12).color, kHolidayColor);
  EXPECT_EQ(calendar_cell(0, "T", 2026, 2, 13).color, kWeekdayColor);
  EXPECT_EQ(calendar_cell(0, "T", 2026, 2, 24).color, kHolidayColor);
  EXPECT_EQ(kHolidayColor, 0x0000FFu);
  EXPECT_EQ(kWeekdayColor, 0xFF0000u);
}

TEST(CalendarCells, TheHeaderIsTheEraYearAndMonth) {
  EXPECT_EQ(calendar_cell(0, "T", 2026, 2, 1).caption, "08年02月");
  EXPECT_EQ(calendar_cell(0, "T", 2019, 5, 1).caption, "01年05月");
  EXPECT_EQ(calendar_cell(0, "T", 2019, 4, 1).caption, "31年04月");
}

class CalendarDialog : public OlecTest {
 protected:
  static HWND dialog() { return win::get_parent(win::find_control(4001)); }
  // Every cell's caption (and colour where a day is shown) as the month's.
  static void expect_month(int year, int month) {
    for (int k = 1; k <= 43; ++k) {
      auto want = calendar_cell(0, "T", year, month, k);
      auto out = yorb32::CYorbOLECOutput::FromDlgItem(dialog(), 4000 + k);
      EXPECT_EQ(out.GetCaption(), want.caption) << year << "-" << month << " cell " << k;
      if (k > 1 && !want.caption.empty()) {
        EXPECT_EQ(out.GetForeColor(), want.color) << k;
      }
    }
  }
};

TEST_F(CalendarDialog, OpensOnTodaysMonthAndPagesAcrossTheYear) {
  TmRecord now{};
  Today(0, "T", &now);
  int y = now.tm_year, m = now.tm_mon;
  win::InputScript s;
  s.then("today", [&] {
    expect_month(y, m);
    EXPECT_EQ(win::get_window_text(dialog()), "カレンダー");
    EXPECT_EQ(yorb32::CYorbOLECItem::FromDlgItem(dialog(), 2001).GetCaption(), "日");
    EXPECT_EQ(yorb32::CYorbOLECItem::FromDlgItem(dialog(), 2001).GetForeColor(), 0x008000u);
  });
  // Back through January to December of the year before.
  for (int i = 0; i < m; ++i) s.click(1020);
  s.then("december before", [&] {
    expect_month(y - 1, 12);
    EXPECT_EQ(win::get_focus(), win::get_dlg_item(dialog(), 1018));
  });
  s.click(1019).then("january", [&] { expect_month(y, 1); });
  s.click(1018);
  win::ScriptedInput input(std::move(s));
  Calendar(m_frame, "T", nullptr);
  EXPECT_EQ(input.left(), 0u);
}

// Months written out by hand from a printed calendar: the weekday of the
// 1st, the number of days and the days shown red (Sundays and public
// holidays, a substitute Monday included).
struct DayTable {
  int year, month;
  const char* header;
  int first_weekday;  // 0 Sunday
  int days;
  std::vector<int> red;
};

const DayTable kDayTables[] = {
    {2025, 11, "07年11月", 6, 30, {2, 3, 9, 16, 23, 24, 30}},  // 23rd a Sunday: the 24th is off
    {2025, 6, "07年06月", 0, 30, {1, 8, 15, 22, 29}},
    {2025, 3, "07年03月", 6, 31, {2, 9, 16, 20, 23, 30}},  // the equinox on the 20th
};

void expect_day_table(HWND dlg, const DayTable& t) {
  SCOPED_TRACE(testing::Message() << t.year << "-" << t.month);
  EXPECT_EQ(yorb32::CYorbOLECOutput::FromDlgItem(dlg, 4001).GetCaption(), t.header);
  for (int k = 2; k <= 43; ++k) {
    auto out = yorb32::CYorbOLECOutput::FromDlgItem(dlg, 4000 + k);
    int day = k - 1 - t.first_weekday;
    if (day < 1 || day > t.days) {
      EXPECT_EQ(out.GetCaption(), "") << "cell " << k;
      continue;
    }
    char want[16];
    std::snprintf(want, sizeof want, "%2d", day);
    EXPECT_EQ(out.GetCaption(), want) << "cell " << k;
    bool red = std::find(t.red.begin(), t.red.end(), day) != t.red.end();
    EXPECT_EQ(out.GetForeColor(), red ? 0x0000FFu : 0xFF0000u) << "day " << day;
  }
}

TEST_F(CalendarDialog, PagedBackItShowsTheMonthsOfAPrintedCalendar) {
  TmRecord now{};
  Today(0, "T", &now);
  int at = now.tm_year * 12 + now.tm_mon - 1;
  win::InputScript s;
  for (const auto& t : kDayTables) {
    int want = t.year * 12 + t.month - 1;
    ASSERT_LE(want, at) << "the table's months lie before today";
    for (; at > want; --at) s.click(1020);
    s.then("month", [&t] { expect_day_table(dialog(), t); });
  }
  s.click(1018);
  win::ScriptedInput input(std::move(s));
  Calendar(m_frame, "T", nullptr);
  EXPECT_EQ(input.left(), 0u);
}

}  // namespace
}  // namespace olectest
