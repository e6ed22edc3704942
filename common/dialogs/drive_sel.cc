// DriveSel: a drive from the combo box's own drive listing (template 140),
// laid out as a list dialog of one 8-character line.
#include "common/dialogs/file_dialogs.h"
#include "common/dialogs/list_keys.h"
#include "common/dialogs/list_template.h"
#include "common/dialogs/list_layout.h"
#include "platform/win/controls/controls.h"
#include "platform/win/controls/dir_fill.h"
#include "platform/win/dialog.h"
#include "platform/win/focus.h"
#include "platform/win/styles.h"

namespace {

namespace pw = platform::win;
namespace dl = yorb::dialogs;

constexpr int kCombo = 1006, kOk = 1007, kCancel = 1008, kEnd = 1009, kBack = 1010;

pw::DialogTemplate template_140() {
  return dl::list_template({"ドライブ選択", pw::WS_POPUP | pw::WS_CAPTION | pw::WS_SYSMENU | pw::DS_MODALFRAME,
                            pw::kComboBoxClass, kCombo, pw::WS_TABSTOP | pw::WS_VSCROLL | pw::CBS_DROPDOWN | pw::CBS_SORT,
                            {kOk, kCancel, kEnd, kBack}, {"OK", "キャンセル", "終了", "戻る"}, 40});
}

}  // namespace

// Returns 1 after a drive was taken, the dl::kMask value of the button that ended the dialog
// otherwise, and 65535 when the dialog could not run. `letter` may be null and is written only on
// 1.
WORD DriveSel(HWND parent, WORD, WORD mask, BYTE* letter, BYTE index) {
  auto proc = [&](HWND dlg, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (dl::is_greyed_close(msg, wp)) return 0;
    if (msg == pw::WM_INITDIALOG) {
      // DDL_EXCLUSIVE keeps ordinary files out of the list, so it holds drives only, each in the
      // form "[-c-]".
      pw::send_dlg_item_message(dlg, kCombo, pw::CB_DIR, pw::DDL_DRIVES | pw::DDL_EXCLUSIVE,
                                reinterpret_cast<LPARAM>("*.*"));
      // `index` counts from 0 in the sorted list and is not a drive number: with drives A, C and
      // D, index 1 selects C.
      pw::send_dlg_item_message(dlg, kCombo, pw::CB_SETCURSEL, index, 0);
      const WORD buttons[4] = {kOk, kCancel, kEnd, kBack};
      LayoutListDialog(dlg, kCombo, buttons, 40, 8, 1);
      dl::apply_end_mask(dlg, kCancel, kEnd, kBack, mask);
      pw::set_focus(pw::get_dlg_item(dlg, kCombo));
      // FALSE tells the dialog manager that the focus has been set already; TRUE would let it
      // choose the control itself.
      return FALSE;
    }
    if (msg != pw::WM_COMMAND) return std::nullopt;
    int id = LOWORD(wp);
    if (id == kOk || (id == kCombo && HIWORD(wp) == pw::CBN_DBLCLK)) {
      int sel = static_cast<int>(pw::send_dlg_item_message(dlg, kCombo, pw::CB_GETCURSEL, 0, 0));
      char entry[32] = {};
      // The length is asked first because CB_GETLBTEXT is not told the size of the buffer: 31
      // characters and the terminator are the most that fit. At least 3 characters are needed for
      // entry[2], and an error result of -1 also fails that test.
      if (sel < 0 || pw::send_dlg_item_message(dlg, kCombo, pw::CB_GETLBTEXTLEN, sel, 0) >= LRESULT{sizeof entry} ||
          pw::send_dlg_item_message(dlg, kCombo, pw::CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(entry)) < 3) {
        pw::message_beep(0);  // no drive selected: nothing to take
        return 0;
      }
      // In "[-c-]" the letter is the third character.
      if (letter) *letter = static_cast<BYTE>(entry[2]);
      pw::end_dialog(dlg, 1);
      return 0;
    }
    if (id == kCancel) pw::end_dialog(dlg, dl::kMaskCancel);
    else if (id == kEnd) pw::end_dialog(dlg, dl::kMaskEnd);
    else if (id == kBack) pw::end_dialog(dlg, dl::kMaskBack);
    else return std::nullopt;
    return 0;
  };
  INT_PTR r = pw::dialog_box(template_140(), parent, proc);
  return r < 0 ? 65535 : static_cast<WORD>(r);
}
