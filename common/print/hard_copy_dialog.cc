// HardCopyInf: paper size and orientation of the hard copy.
#include "common/print/hard_copy.h"

#include "common/dialogs/modal_template.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialog.h"
#include "platform/win/geometry.h"
#include "platform/win/messages.h"
#include "platform/win/styles.h"
#include "platform/win/system_metrics.h"

namespace pw = platform::win;

namespace {

// Builds a dialog template in memory, runs it modally and gives the caller's paper size and
// orientation back through the pointers. The ids here tie the template's buttons to the cases of
// the message handler. Clicks on the radio buttons change two local copies only; 了解 copies both
// out, so leaving any other way keeps the caller's values.
constexpr int kCancel = 1001, kOk = 1002, kSmall = 1003, kLarge = 1004, kLandscape = 1005, kPortrait = 1006;

pw::DialogTemplate hard_copy_template() {
  pw::DialogTemplate t = yorb32::modal_template("画面コピー", 163, 50, "ＭＳ Ｐゴシック", 9);
  auto b = [](int id, int x, int y, int cx, int cy, const char* text, DWORD style) {
    return pw::DialogItem{.class_name = pw::kButtonClass, .id = id, .x = x, .y = y, .cx = cx, .cy = cy,
                          .text = text, .style = style};
  };
  // Order matters: a radio group runs from one WS_GROUP control to the next, so 小 and 大 exclude
  // each other and 横長 starts a second, independent pair.
  t.items = {b(kCancel, 110, 9, 50, 14, "キャンセル", pw::BS_DEFPUSHBUTTON | pw::WS_TABSTOP),
             b(kOk, 110, 27, 50, 14, "了解", pw::BS_PUSHBUTTON | pw::WS_TABSTOP),
             b(-1, 4, 2, 50, 44, "用紙サイズ", pw::BS_GROUPBOX),
             b(kSmall, 10, 14, 40, 10, "小(Ａ６)", pw::BS_AUTORADIOBUTTON | pw::WS_GROUP | pw::WS_TABSTOP),
             b(kLarge, 10, 28, 40, 10, "大(Ａ４)", pw::BS_AUTORADIOBUTTON),
             b(-1, 56, 2, 50, 44, "用紙の向き", pw::BS_GROUPBOX),
             b(kLandscape, 62, 14, 40, 10, "横長", pw::BS_AUTORADIOBUTTON | pw::WS_GROUP | pw::WS_TABSTOP),
             b(kPortrait, 62, 28, 40, 10, "縦長", pw::BS_AUTORADIOBUTTON)};
  return t;
}

}  // namespace

YORB_EXPORT int HardCopyInf(HWND owner, uint16_t* orientation, uint8_t* size) {
  // Without a place for both results no dialog opens.
  if (!orientation || !size) return pw::IDCANCEL;
  uint8_t chosen_size = *size;
  uint16_t chosen_orientation = *orientation;
  // The handler captures locals by reference, which holds because dialog_box returns only once the
  // dialog has ended.
  INT_PTR r = pw::dialog_box(hard_copy_template(), owner,
                             [&](HWND dlg, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (msg == pw::WM_INITDIALOG) {
      pw::check_dlg_button(dlg, chosen_size == 1 ? kLarge : kSmall, pw::BST_CHECKED);
      // Any other value ticks neither button, and 了解 hands it back as it was unless one is
      // clicked.
      if (chosen_orientation == 1 || chosen_orientation == 2)
        pw::check_dlg_button(dlg, chosen_orientation == 1 ? kLandscape : kPortrait, pw::BST_CHECKED);
      // Against the desktop's right edge, just below a caption and a menu bar.
      RECT w{};
      pw::get_window_rect(dlg, &w);
      int cx = w.right - w.left + 1, cy = w.bottom - w.top + 1;
      int top = pw::get_system_metrics(pw::SM_CYCAPTION) + pw::get_system_metrics(pw::SM_CYMENU) +
                pw::get_system_metrics(pw::SM_CYDLGFRAME);
      // The left edge is the screen width less cx: 1920 and 300 give 1620.
      pw::move_window(dlg, pw::get_system_metrics(pw::SM_CXSCREEN) - cx, top, cx, cy, true);
      // TRUE leaves the initial focus to the dialog manager.
      return TRUE;
    }
    if (msg != pw::WM_COMMAND) return std::nullopt;
    // The low word is the control id; the notification code above it is ignored.
    switch (wp & 0xFFFF) {
      case kSmall: chosen_size = 2; return 0;
      case kLarge: chosen_size = 1; return 0;
      case kLandscape: chosen_orientation = 1; return 0;
      case kPortrait: chosen_orientation = 2; return 0;
      case kOk:
        *size = chosen_size;
        *orientation = chosen_orientation;
        pw::end_dialog(dlg, 1);
        return 0;
      case kCancel: pw::end_dialog(dlg, 64); return 0;
    }
    // Esc arrives as the IDCANCEL command, matches no case and is left to the default handling,
    // which yields 2.
    return std::nullopt;
  });
  return static_cast<int>(r);
}
