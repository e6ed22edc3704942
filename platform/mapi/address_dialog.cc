/*
 * Builds a small modal dialog in memory, prefilled with the address, and returns the edited text
 * when it is closed with the send button. The text comes back as typed, so the caller has to check
 * it again.
 */
#include "platform/mapi/address_dialog.h"

#include "platform/win/controls/controls.h"
#include "platform/win/dialog.h"
#include "platform/win/focus.h"
#include "platform/win/messages.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"

namespace platform::mapi {

namespace pw = platform::win;

std::optional<std::string> ask_address(HWND owner, const std::string& subject, const std::string& address) {
  pw::DialogTemplate t;
  t.caption = "メールの宛先";
  t.cx = 220;
  t.cy = 74;
  t.items = {
      {pw::kStaticClass, -1, 7, 7, 206, 10, "宛先のメールアドレスを確かめて下さい。"},
      {pw::kStaticClass, -1, 7, 19, 206, 10, "件名: " + subject},
      {pw::kEditClass, kAddressField, 7, 33, 206, 12, address, pw::WS_BORDER | pw::WS_TABSTOP | pw::ES_AUTOHSCROLL},
      {pw::kButtonClass, pw::IDOK, 108, 53, 50, 14, "送信", pw::WS_TABSTOP | pw::BS_DEFPUSHBUTTON},
      {pw::kButtonClass, pw::IDCANCEL, 163, 53, 50, 14, "キャンセル", pw::WS_TABSTOP},
  };
  std::string corrected;
  auto proc = [&](HWND dlg, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (msg == pw::WM_INITDIALOG) {
      // Returning FALSE tells the dialog manager that the focus was set here, so it does not move
      // it to its own choice.
      pw::set_focus(pw::get_dlg_item(dlg, kAddressField));
      return FALSE;
    }
    if (msg == pw::WM_COMMAND && LOWORD(wp) == pw::IDOK) {
      // Copied while the dialog and its field still exist. `corrected` outlives the procedure
      // because dialog_box returns only after the dialog ends.
      corrected = pw::get_dlg_item_text(dlg, kAddressField);
      pw::end_dialog(dlg, pw::IDOK);
      return TRUE;
    }
    return std::nullopt;
  };
  // The procedure does not handle cancelling; any result other than IDOK counts as it, and the
  // typed text is dropped.
  if (pw::dialog_box(t, owner, proc) != pw::IDOK) return std::nullopt;
  return corrected;
}

}  // namespace platform::mapi
