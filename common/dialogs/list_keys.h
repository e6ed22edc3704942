// The keys every list dialog takes from its list (WM_VKEYTOITEM): keypad
// digits pick rows 0 to 9, Home and F12 press 終了 and 戻る when the mask
// offers them (else a beep), F1, F13 and optionally F2 go to the parent as
// the help, hard-copy and cancel commands. Header-only, so the common and
// the product pickers answer alike.
#pragma once
#include "platform/win/keys.h"
#include "platform/win/message_box.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace yorb::dialogs {

inline constexpr WORD kMaskBack = 8;
inline constexpr WORD kMaskEnd = 16;
inline constexpr WORD kMaskCancel = 64;
inline constexpr UINT kHelpCommand = 57670;
inline constexpr UINT kCancelCommand = 2;
inline constexpr UINT kHardCopyCommand = 202;

struct ListKeyTargets {
  HWND parent = 0;   // receives F1, F2, F13
  int end_id = 0;    // 終了
  int back_id = 0;   // 戻る
  bool f2_cancels = false;
};

// What a list's key asks for. Digit: the row to choose, or -1.
struct ListKeyAnswer {
  bool handled = false;
  int choose_row = -1;
};

// Enables キャンセル, 終了 and 戻る as the mask offers them.
inline void apply_end_mask(HWND dlg, int cancel_id, int end_id, int back_id, WORD mask) {
  namespace pw = platform::win;
  pw::enable_window(pw::get_dlg_item(dlg, cancel_id), (mask & kMaskCancel) != 0);
  pw::enable_window(pw::get_dlg_item(dlg, end_id), (mask & kMaskEnd) != 0);
  pw::enable_window(pw::get_dlg_item(dlg, back_id), (mask & kMaskBack) != 0);
}

// The close command of a list dialog's system menu is greyed: the close
// box and Alt+F4 do nothing.
inline bool is_greyed_close(UINT msg, WPARAM wp) {
  namespace pw = platform::win;
  return msg == pw::WM_CLOSE || (msg == pw::WM_SYSCOMMAND && (wp & 0xFFF0) == pw::SC_CLOSE);
}

inline void press_button(HWND dlg, int id) {
  namespace pw = platform::win;
  pw::post_message(dlg, pw::WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), pw::BN_CLICKED),
                   static_cast<LPARAM>(pw::get_dlg_item(dlg, id)));
}

inline ListKeyAnswer list_dialog_key(HWND dlg, UINT vk, WORD mask, int row_count, const ListKeyTargets& t) {
  namespace pw = platform::win;
  ListKeyAnswer a;
  if (vk >= pw::VK_NUMPAD0 && vk <= pw::VK_NUMPAD0 + 9) {
    a.handled = true;
    int row = static_cast<int>(vk - pw::VK_NUMPAD0);
    if (row < row_count) a.choose_row = row;
    return a;
  }
  auto to_parent = [&](UINT command) { pw::post_message(t.parent, pw::WM_COMMAND, command, 0); };
  a.handled = true;
  switch (vk) {
    case pw::VK_HOME:
      if (mask & kMaskEnd) press_button(dlg, t.end_id); else pw::message_beep(0);
      break;
    case pw::VK_F12:
      if (mask & kMaskBack) press_button(dlg, t.back_id); else pw::message_beep(0);
      break;
    case pw::VK_F1: to_parent(kHelpCommand); break;
    case pw::VK_F13: to_parent(kHardCopyCommand); break;
    case pw::VK_F2:
      if (t.f2_cancels) to_parent(kCancelCommand); else a.handled = false;
      break;
    default: a.handled = false;
  }
  return a;
}

}  // namespace yorb::dialogs
