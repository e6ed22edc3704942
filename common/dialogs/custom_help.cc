// CustomHelp: a text to read (mode 0) or edit in a multi-line edit
// (template 142), over a work copy of kHelpTextBytes bytes.
#include <cstring>
#include <string>

#include "common/dialogs/file_dialogs.h"
#include "common/util/text/sjis_scan.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialog.h"
#include "platform/win/focus.h"
#include "platform/win/styles.h"

namespace {

namespace pw = platform::win;

// kFirst accepts and ends the dialog with 0, kSecond gives up with 64. Their captions are left
// empty in the template because the mode decides them at WM_INITDIALOG.
constexpr int kEdit = 1017, kFirst = 1018, kSecond = 1019;

pw::DialogTemplate template_142() {
  pw::DialogTemplate t;
  t.caption = "取扱い要綱";
  t.style = pw::WS_POPUP | pw::WS_CAPTION | pw::WS_SYSMENU | pw::DS_MODALFRAME;
  t.cx = 280;
  t.cy = 200;
  t.font_face = "ＭＳ 明朝";
  t.font_points = 12;
  t.items = {
      {pw::kEditClass, kEdit, 4, 4, 272, 170, "",
       pw::WS_TABSTOP | pw::WS_BORDER | pw::WS_VSCROLL | pw::ES_MULTILINE | pw::ES_AUTOVSCROLL | pw::ES_WANTRETURN},
      {pw::kButtonClass, kFirst, 80, 180, 50, 15, "", pw::WS_TABSTOP | pw::BS_PUSHBUTTON},
      {pw::kButtonClass, kSecond, 150, 180, 50, 15, "", pw::WS_TABSTOP | pw::BS_PUSHBUTTON},
  };
  return t;
}

}  // namespace

// Returns 0 after kFirst and 64 after kSecond, for a null text or for one that is too long; 65535
// stands for a dialog that could not run. The caller's buffer is written only on 0, and it must
// hold kHelpTextBytes bytes.
WORD CustomHelp(WORD, BYTE mode, char* text, WORD) {
  if (!text) return 64;
  // The bounded scan never reads past kHelpTextBytes, so a buffer with no terminator in that range
  // is refused like an overlong text.
  size_t len = ::strnlen(text, kHelpTextBytes);
  if (len >= kHelpTextBytes) return 64;  // longer than the work copy: refused
  std::string work(text, len);
  bool shown = false;
  auto proc = [&](HWND dlg, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    switch (msg) {
      case pw::WM_INITDIALOG:
        pw::send_dlg_item_message(dlg, kEdit, pw::EM_SETMARGINS, pw::EC_LEFTMARGIN | pw::EC_RIGHTMARGIN, 0);
        pw::send_dlg_item_message(dlg, kEdit, pw::EM_LIMITTEXT, 255, 0);
        pw::set_dlg_item_text(dlg, kEdit, work);
        if (mode == 0) {
          pw::set_dlg_item_text(dlg, kFirst, "閉じる");
          pw::show_window(pw::get_dlg_item(dlg, kSecond), pw::SW_HIDE);
          pw::send_dlg_item_message(dlg, kEdit, pw::EM_SETREADONLY, TRUE, 0);
        } else {
          pw::set_dlg_item_text(dlg, kFirst, "ＯＫ");
          pw::set_dlg_item_text(dlg, kSecond, "Cancel");
        }
        return TRUE;
      case pw::WM_SHOWWINDOW:
        // wp is nonzero when the window is being shown. The flag gives the edit the focus on the
        // first showing only, so a later hide and show leaves the focus alone.
        if (wp && !shown) {
          shown = true;
          pw::set_focus(pw::get_dlg_item(dlg, kEdit));
        }
        return std::nullopt;
      case pw::WM_COMMAND:
        if (LOWORD(wp) == kFirst) {
          std::string edited = pw::get_dlg_item_text(dlg, kEdit);
          // The cut falls on a character boundary so that no double-byte character is split, and
          // it leaves one byte for the terminator. Mode 0 passes here too.
          work = edited.substr(0, yorb::text::boundary_at_or_before(edited, kHelpTextBytes - 1));
          pw::end_dialog(dlg, 0);
          return 0;
        }
        if (LOWORD(wp) == kSecond) {
          pw::end_dialog(dlg, 64);
          return 0;
        }
        return std::nullopt;
    }
    return std::nullopt;
  };
  INT_PTR r = pw::dialog_box(template_142(), 0, proc);
  // work holds at most kHelpTextBytes - 1 bytes on either path, so the text and its terminator fit
  // the caller's buffer.
  if (r == 0) std::memcpy(text, work.c_str(), work.size() + 1);
  return r < 0 ? 65535 : static_cast<WORD>(r);
}
