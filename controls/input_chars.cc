// Input fields: characters by Mode.
#include "controls/input_field.h"

#include "platform/codepage/sjis.h"
#include "platform/win/focus.h"
#include "platform/win/keyboard.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"

namespace yorbolec {

namespace win = platform::win;
using platform::codepage::is_lead_byte;

// Turns incoming bytes into whole characters and applies them to the caption under the field's
// Mode. on_char pairs a lead byte with the byte after it, commits on Enter or Tab, and hands the
// rest to numeric_char or text_char. Both work from m_caret, a byte offset, and answer a refused
// character with a beep. Numeric entry appends to the text, while text entry overwrites what
// stands at the caret.
size_t InputField::limit() const {
  int i = std::max<int>(prop(dispid::MaxCntI), 0), d = std::max<int>(prop(dispid::MaxCntD), 0);
  size_t n = numeric() && d != 0 ? static_cast<size_t>(i + d + 1) : static_cast<size_t>(i);
  return std::min(n, kWorkSize - 1);
}

void InputField::on_char(BYTE c) {
  if (!masked()) trace("OnChar", true);
  std::string ch;
  if (m_lead >= 0) {
    ch = {static_cast<char>(m_lead), static_cast<char>(c)};
    m_lead = -1;
  } else if (is_lead_byte(c)) {
    m_lead = c;  // held until the trail byte arrives
    return;
  } else {
    ch = std::string(1, static_cast<char>(c));
  }
  if (ch.size() == 1) {
    if (c == '\b') return;
    if (c == '\r' || c == '\t') {
      // Shift+Tab is already answered in on_key_down as PRVITEM, so a commit here would be a
      // second ending for one key.
      if (kind() != Kind::CmdIn && (win::get_key_state(win::VK_LSHIFT) < 0 || win::get_key_state(win::VK_RSHIFT) < 0))
        return;
      commit_with(0);
      return;
    }
  }
  if (numeric())
    numeric_char(ch.size() == 2 ? 0 : static_cast<BYTE>(ch[0]));
  else
    text_char(ch);
}

// `c` 0 stands for a double-byte character.
void InputField::numeric_char(BYTE c) {
  int max_i = prop(dispid::MaxCntI), max_d = prop(dispid::MaxCntD);
  size_t caret = m_caret;
  if (c == '+') return commit_with(0);
  if (c == '-') {
    // One place is added for the point: with MaxCntI 5 and MaxCntD 2 the minus key is refused once
    // the caret reaches 8.
    size_t full = max_d != 0 ? static_cast<size_t>(max_i + max_d + 1) : static_cast<size_t>(std::max(max_i, 0));
    if (caret == full) return beep();
    // Minus is an ending key: typed after "123" it commits "-123" at once.
    set_text_and_repaint("-" + caption());
    return commit_with(0);
  }
  if (c == 0) return beep();
  if (c == '.') {
    if (max_d == 0) {
      win::message_box(window(), "小数点 入力不可", kind() == Kind::CmdIn ? "[CiCtl] 入力制限" : "[InCtl] 入力制限",
                       win::MB_OK);
      win::set_focus(window());
      return;
    }
    if (m_point_typed) return beep();
    m_point_typed = true;
    m_point_pos = caret;
  } else if (c >= '0' && c <= '9') {
    if (m_point_typed) {
      // With the point at 3 and MaxCntD 2, digits go in at carets 4 and 5, and 6 beeps.
      if (caret > m_point_pos + static_cast<size_t>(max_d)) return beep();
    } else if (static_cast<long>(caret) >= max_i) {
      return beep();
    }
  } else {
    return beep();
  }
  if (caret >= kWorkSize - 1) return beep();
  // The first key at caret 0 starts a new number, so the old value is replaced and not extended.
  std::string t = caret == 0 ? std::string() : caption();
  t += static_cast<char>(c);
  m_caret = caret + 1;
  set_text_and_repaint(t);
  place_caret();
}

bool InputField::takes_char(const std::string& ch) const {
  if (ch.empty()) return false;
  int mode = prop(dispid::Mode);
  auto b = static_cast<unsigned char>(ch[0]);
  bool single_ok = ch.size() == 1 && mode != 4 && ((b >= 0x20 && b <= 0x7E) || (b >= 0xA0 && b <= 0xDF) || b >= 0xFD);
  bool double_ok = ch.size() == 2 && mode != 2 && is_lead_byte(b);
  return single_ok || double_ok;
}

void InputField::text_char(const std::string& ch) {
  if (!takes_char(ch)) return beep();
  if (m_caret + ch.size() > limit()) return beep();
  std::string t = caption();
  size_t at = m_caret;
  if (at >= t.size()) {
    t += ch;
  } else if (ch.size() == 1 && is_lead_byte(static_cast<unsigned char>(t[at])) && at + 1 < t.size()) {
    // Half of a double-byte character must not remain, so a blank takes the place of its trail
    // byte and the length stays the same.
    t.replace(at, 2, ch + " ");
  } else if (ch.size() == 2 && !is_lead_byte(static_cast<unsigned char>(t[at])) && at + 1 < t.size() &&
             is_lead_byte(static_cast<unsigned char>(t[at + 1])) && at + 2 < t.size()) {
    // The new character covers a single byte and the lead byte after it; the orphaned trail byte
    // becomes a blank.
    t.replace(at, 3, ch + " ");
  } else {
    t.replace(at, std::min(ch.size(), t.size() - at), ch);
  }
  m_caret = at + ch.size();
  set_text_and_repaint(t);
  place_caret();
}

}  // namespace yorbolec
