// Input fields: the copy and paste menu of Input and Input1.
#include "controls/input_field.h"

#include "platform/codepage/sjis.h"
#include "platform/win/clipboard.h"
#include "platform/win/menu.h"
#include "platform/win/system_metrics.h"

namespace yorbolec {

namespace win = platform::win;

void InputField::on_rbutton_down(POINT) {
  if (kind() == Kind::CmdIn) return;
  // A masked field holds a password: it offers no copy at all.
  if (!m_armed || numeric() || masked()) return;
  show_clipboard_menu();
}

void InputField::show_clipboard_menu() {
  bool can_paste = win::open_clipboard(window());
  if (can_paste) win::close_clipboard();
  win::PopupMenu menu{"dummy", {{ID_OLEC_COPY, "コピー(&C)", false}, {ID_OLEC_PASTE, "貼付け(&P)", !can_paste}}};
  POINT at = win::get_cursor_pos();
  win::track_popup_menu(menu, win::TPM_LEFTALIGN | win::TPM_RIGHTBUTTON, at.x, at.y, window());
}

bool InputField::on_command(UINT id) {
  if (kind() == Kind::CmdIn) return false;
  if (id == ID_OLEC_COPY) {
    copy_to_clipboard();
    return true;
  }
  if (id == ID_OLEC_PASTE) {
    paste_from_clipboard();
    return true;
  }
  return false;
}

void InputField::copy_to_clipboard() {
  if (masked() || !win::open_clipboard(window())) return;
  win::empty_clipboard();
  win::set_clipboard_text(caption());
  win::close_clipboard();
}

void InputField::paste_from_clipboard() {
  if (!win::open_clipboard(window())) return;
  auto text = win::get_clipboard_text();
  win::close_clipboard();
  if (!text) return;
  // The pasted text passes the filter typed characters pass: it stops at
  // the first one the field refuses (a line break, a tab, a character of
  // the wrong width), with the refusal's beep.
  std::string in;
  std::string_view all = std::string_view(*text).substr(0, kWorkSize);
  for (size_t i = 0; i < all.size();) {
    size_t n = platform::codepage::char_length(all, i);
    std::string ch(all.substr(i, n));
    if (numeric() || !takes_char(ch)) {
      beep();
      break;
    }
    in += ch;
    i += n;
  }
  std::string t = caption();
  size_t at = std::min(m_caret, t.size());
  if (at + in.size() > t.size()) t.resize(at + in.size());
  t.replace(at, in.size(), in);
  // Cut at the field's limit, never through a double-byte character.
  set_text_and_repaint(cut_to(std::move(t), limit()));
}

}  // namespace yorbolec
