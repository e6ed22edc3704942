// The calendar dialog on the form controls and the suite's date functions.
#include "common/dialogs/calendar_dialog.h"

#include <cstdio>
#include <string>

#include "common/dialogs/dialog_rescaling.h"
#include "common/dialogs/field_host.h"
#include "common/dialogs/form_controls_check.h"
#include "common/dialogs/modal_template.h"
#include "common/dialogs/olec_template.h"
#include "common/util/date/day_number.h"
#include "common/util/date/era.h"
#include "common/util/date/today.h"
#include "platform/com/containment.h"
#include "platform/win/controls/controls.h"
#include "platform/win/focus.h"
#include "platform/win/messages.h"
#include "platform/win/styles.h"

namespace pw = platform::win;

namespace yorb32 {
namespace {

// Builds a dialog template in memory and runs it as a modal month calendar. The displayed year and
// month live outside the message handler; initialisation fills them with today's, and the paging
// buttons step them. After each change all 43 output controls are redrawn, each asking for its
// caption and colour by cell number. The cell function keeps no state and works each day out
// through the date routines.
constexpr int kOk = 1018, kNext = 1019, kPrevious = 1020;
constexpr COLORREF kDarkGreen = 0x008000, kSilver = 0xC0C0C0;

bool mincho_cell(int id) {
  // The whole Sunday column (4002, 4009 and so on to 4037) plus 4003, 4008 and 4015; the other
  // cells get the smaller font.
  for (int m : {4002, 4003, 4008, 4009, 4015, 4016, 4023, 4030, 4037})
    if (id == m) return true;
  return false;
}

pw::DialogTemplate calendar_template() {
  // 12 points: the form controls' own size, so their texts fit their cells.
  pw::DialogTemplate t = modal_template("カレンダー", 148, 86, "ＭＳ 明朝", 12);
  auto header = field_dialog_state(olec::OlecKind::Output, "ＭＳ 明朝", 12, 0, 2, 4);
  t.items.push_back(olec_item(olec::OlecKind::Output, 4001, 12, 2, 36, 10, header));
  static const char* const kDays[] = {"日", "月", "火", "水", "木", "金", "土"};
  for (int i = 0; i < 7; ++i) {
    auto st = field_dialog_state(olec::OlecKind::Item, "ＭＳ 明朝", 12, 1, 2, 4);
    st.text = kDays[i];
    st.fore_color = kDarkGreen;
    st.back_color = kSilver;
    t.items.push_back(olec_item(olec::OlecKind::Item, 2001 + i, 2 + 12 * i, 14, 12, 10, st));
  }
  for (int k = 0; k < 42; ++k) {
    int id = 4002 + k;
    auto st = mincho_cell(id) ? field_dialog_state(olec::OlecKind::Output, "ＭＳ 明朝", 12, 0, 2, 4)
                              : field_dialog_state(olec::OlecKind::Output, "ＭＳ Ｐゴシック", 9, 0, 2, 4);
    st.fore_color = 0;
    st.back_color = kSilver;
    // Seven cells to a row: k = 8 is control 4010, in column 1 of row 1, at x 14, y 34.
    t.items.push_back(olec_item(olec::OlecKind::Output, id, 2 + 12 * (k % 7), 24 + 10 * (k / 7), 12, 10, st));
  }
  auto button = [](int id, int y, const char* text, DWORD style) {
    return pw::DialogItem{.class_name = pw::kButtonClass, .id = id, .x = 96, .y = y, .cx = 50, .cy = 14,
                          .text = text, .style = pw::WS_TABSTOP | style};
  };
  t.items.push_back(button(kPrevious, 2, "前月", pw::BS_PUSHBUTTON));
  t.items.push_back(button(kNext, 18, "翌月", pw::BS_PUSHBUTTON));
  t.items.push_back(button(kOk, 34, "了解", pw::BS_DEFPUSHBUTTON));
  return t;
}

}  // namespace

CalendarCell calendar_cell(HWND owner, const char* caption, int year, int month, int cell) {
  DateRecord rec{};
  CalendarCell out;
  char text[32];
  uint32_t first = static_cast<uint32_t>(year * 10000 + month * 100 + 1);
  rec.Date = first;
  ChrToJpn(owner, caption, &rec);
  if (cell == 1) {
    std::snprintf(text, sizeof text, "%02u年%02u月", rec.EraYear, rec.EraMonth);
    out.caption = text;
    return out;
  }
  // Gregory is given its date in InDate, so the date ChrToJpn left in Date is moved there first.
  rec.InDate = rec.Date;
  Gregory(owner, caption, &rec);
  int w = rec.WeekDay;
  // WeekDay counts from Sunday as 0. If the 1st is a Wednesday (3), cells 2 to 4 stay blank and
  // cell 5 gives day 5 - 3 - 1 = 1.
  if (cell - 2 < w) return out;
  int d = cell - w - 1;
  uint32_t date = static_cast<uint32_t>(year * 10000 + month * 100 + d);
  rec.Date = date;
  TrueDate(owner, caption, &rec);
  // Cells past the month's end make dates such as 20230230; a date that TrueDate does not hand
  // back unchanged leaves its cell blank.
  if (rec.Date != date) return out;
  ChrToJpn(owner, caption, &rec);
  rec.InDate = rec.Date;
  Gregory(owner, caption, &rec);
  out.color = rec.HolidaySw ? kHolidayColor : kWeekdayColor;
  std::snprintf(text, sizeof text, "%2d", d);
  out.caption = text;
  return out;
}

}  // namespace yorb32

YORB_EXPORT void Calendar(HWND owner, const char* caption, const COLORREF*) {
  using namespace yorb32;
  platform::com::enable_control_containment();
  const pw::DialogTemplate tmpl = calendar_template();
  if (!form_controls_ready(owner, caption, tmpl)) return;
  // Captured by reference in both lambdas, which is sound because the modal call returns before
  // this goes out of scope.
  TmRecord shown{};
  auto draw = [&](HWND dlg) {
    for (int k = 1; k <= 43; ++k) {
      CalendarCell c = calendar_cell(dlg, caption, shown.tm_year, shown.tm_mon, k);
      auto out = CYorbOLECOutput::FromDlgItem(dlg, 4000 + k);
      if (k > 1 && !c.caption.empty()) out.SetForeColor(c.color);
      // Blank captions are set too, otherwise days of the month shown before would remain.
      out.SetCaption(c.caption.c_str());
    }
  };
  pw::dialog_box(tmpl, owner, [&](HWND dlg, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    switch (msg) {
      case pw::WM_INITDIALOG:
        for (int i = 2001; i <= 2007; ++i) CYorbOLECItem::FromDlgItem(dlg, i).SetID(static_cast<int16_t>(i));
        for (int i = 4001; i <= 4043; ++i) {
          auto o = CYorbOLECOutput::FromDlgItem(dlg, i);
          o.SetID(static_cast<int16_t>(i));
          o.SetCaption("");
        }
        dialog_window_sizeing(dlg, {0, 7, 0, 43, kOk, kPrevious, 0, 0, 0});
        // Must come before the first draw, as the month is still 0 until then. The year is used in
        // full and the month runs from 1 to 12.
        Today(dlg, caption, &shown);
        draw(dlg);
        return TRUE;
      case pw::WM_SYSCOMMAND:
        // Windows uses the low four bits of wParam internally, so they are masked off before
        // comparing. Returning 0 swallows the close command.
        if ((wp & 0xFFF0) == pw::SC_CLOSE) return 0;
        return std::nullopt;
      case pw::WM_COMMAND:
        switch (wp & 0xFFFF) {
          case kOk: pw::end_dialog(dlg, pw::IDOK); return 0;
          case kPrevious:
            // From January 2024 the month drops to 0, which becomes December 2023.
            if (--shown.tm_mon < 1) { shown.tm_mon = 12; --shown.tm_year; }
            draw(dlg);
            // Focus goes back to the OK button, so Enter then closes the calendar rather than
            // paging again.
            pw::set_focus(pw::get_dlg_item(dlg, kOk));
            return 0;
          case kNext:
            if (++shown.tm_mon > 12) { shown.tm_mon = 1; ++shown.tm_year; }
            draw(dlg);
            pw::set_focus(pw::get_dlg_item(dlg, kOk));
            return 0;
        }
        return std::nullopt;
    }
    return std::nullopt;
  });
}
