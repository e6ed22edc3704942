// Input fields: the function keys and the editing keys.
#include "controls/input_field.h"

#include "platform/codepage/sjis.h"
#include "platform/win/focus.h"
#include "platform/win/keyboard.h"
#include "platform/win/message_box.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace yorbolec {

namespace win = platform::win;

// Sorts a key into an ending, a command posted up the window chain, or an edit. An ending whose
// bit is set in ActFlag goes to commit_with; without the bit it is refused with a beep, for some
// keys after a command is posted. The editing helpers change a copy of the caption, store it
// through set_text_and_repaint and keep m_caret as a byte offset on a character boundary.
// on_key_down returns false for a key it does not handle.
bool InputField::focused() const { return win::get_focus() == window(); }

void InputField::beep() const { win::message_beep(win::MB_OK); }

HWND InputField::grandparent() const { return win::get_parent(win::get_parent(window())); }

void InputField::post_to_grandparent(UINT command, bool or_parent) const {
  HWND to = grandparent();
  if (!to && or_parent) to = win::get_parent(window());
  // Posting queues the command, so this key is finished before the receiver acts on it.
  if (to) win::post_message(to, win::WM_COMMAND, command, 0);
}

bool InputField::shift_down(bool generic_too) const {
  bool down = win::get_key_state(win::VK_LSHIFT) < 0 || win::get_key_state(win::VK_RSHIFT) < 0;
  return down || (generic_too && win::get_key_state(win::VK_SHIFT) < 0);
}

void InputField::clear_text() {
  if (prop(dispid::MaxCntI) == 0) return;
  m_caret = 0;
  m_point_typed = false;
  // A lead byte still waiting would otherwise join the first byte typed after the clearing.
  m_lead = -1;
  set_text_and_repaint({});
  place_caret();
}

// Mode 4 takes double-byte characters only, so its filler has to be two bytes as well.
std::string InputField::pad() const { return prop(dispid::Mode) == 4 ? "　" : " "; }

bool InputField::on_key_down(UINT vk) {
  if (!masked()) {
    char step[32];
    std::snprintf(step, sizeof step, "OnKeyDown(x%02X)", vk & 0xFF);
    trace(step, true);
  }
  bool cmdin = kind() == Kind::CmdIn;
  bool has_gp = grandparent() != 0;
  // Commits when the bit is allowed; else the refusal.
  auto end_with = [&](uint16_t bit, auto refuse) {
    if (allowed(bit))
      commit_with(bit);
    else
      refuse();
  };
  auto just_beep = [&] { beep(); };
  auto page_refusal = [&] {
    if (has_gp) post_to_grandparent(ID_OLEC_PAGEKEY, false);
    beep();
  };
  switch (vk) {
    case win::VK_ESCAPE: end_with(CANITEM, just_beep); return true;
    case win::VK_PRIOR:
    case win::VK_F6: end_with(PRVPAGE, page_refusal); return true;
    case win::VK_NEXT:
    case win::VK_F9: end_with(NXTPAGE, page_refusal); return true;
    case win::VK_HOME:
    case win::VK_F5: end_with(ENDING, just_beep); return true;
    case win::VK_F12: end_with(PRVITEM, just_beep); return true;
    case win::VK_UP:
      // Up ends the field like F12 when PRVITEM is allowed; the command goes out only on refusal
      // and only with the focus here.
      end_with(PRVITEM, [&] {
        if (!focused()) return;
        post_to_grandparent(ID_OLEC_UPKEY, true);
        beep();
      });
      return true;
    case win::VK_DOWN:
      // Down has no ending bit, so it posts its command whatever ActFlag holds.
      if (focused()) {
        post_to_grandparent(ID_OLEC_DOWNKEY, true);
        beep();
      }
      return true;
    case win::VK_F3:
    case win::VK_F4:
    case win::VK_F7:
    case win::VK_F8: {
      if (!cmdin) return false;
      uint16_t bit = vk == win::VK_F3 ? OKITEM : vk == win::VK_F4 ? MODITEM : vk == win::VK_F7 ? PRLITEM : NXLITEM;
      end_with(bit, just_beep);
      return true;
    }
    case win::VK_TAB:
      // A plain Tab returns false here and commits with 0 when on_char receives it.
      if (!cmdin && shift_down(false)) {
        end_with(PRVITEM, just_beep);
        return true;
      }
      return false;
    case win::VK_F1:
      if (!has_gp) return false;
      post_to_grandparent(win::ID_HELP, false);
      return true;
    case win::VK_F2:
      if (!has_gp) return false;
      post_to_grandparent(win::IDCANCEL, false);
      return true;
    case win::VK_F13:
      if (!has_gp) return false;
      post_to_grandparent(ID_HARDCOPY, false);
      return true;
    case win::VK_F11:
      // Tested before the clearing, so Shift+F11 keeps the text; with no grandparent it clears
      // like F11 alone.
      if (shift_down(true) && has_gp) {
        post_to_grandparent(ID_HARDCOPY, false);
        return true;
      }
      clear_text();
      return true;
    case win::VK_END: clear_text(); return true;
    case win::VK_LEFT: key_left(); return true;
    case win::VK_RIGHT: key_right(); return true;
    case win::VK_INSERT: key_insert(); return true;
    case win::VK_DELETE: key_delete(); return true;
    case win::VK_BACK: key_backspace(); return true;
    default: return false;
  }
}

void InputField::key_left() {
  if (!focused()) return;
  // numeric_char counts digits by the caret and appends at the end, so in a numeric field the
  // caret must not move by itself.
  if (numeric() || m_caret == 0) return beep();
  m_caret = platform::codepage::previous_char_start(caption(), std::min(m_caret, caption().size()));
  place_caret();
}

void InputField::key_right() {
  if (!focused()) return;
  if (numeric()) return beep();
  size_t max = static_cast<size_t>(std::max<int>(prop(dispid::MaxCntI), 0));
  // At the end of the text there is nothing to step over, so a blank is added while MaxCntI leaves
  // room.
  if (m_caret >= caption().size() && caption().size() < max) set_text_and_repaint(caption() + pad());
  const std::string& t = caption();
  size_t step = m_caret < t.size() ? platform::codepage::char_length(t, m_caret) : 1;
  // The caret stays below MaxCntI: with 5, a step from 3 to 4 is taken and one from 4 beeps.
  if (m_caret + step >= max) return beep();
  m_caret += step;
  place_caret();
}

void InputField::key_insert() {
  if (numeric()) return beep();
  std::string t = caption();
  size_t at = std::min(m_caret, t.size());
  t.insert(at, pad());
  size_t max = static_cast<size_t>(std::max<int>(prop(dispid::MaxCntI), 0));
  if (t.size() > max) {
    t.resize(max);
    // Half of a double-byte character left at the end becomes a blank.
    size_t i = 0;
    // The walk starts at the front because a trail byte can have the same value as a lead byte, so
    // the last byte alone does not tell which it is.
    while (i < t.size()) {
      size_t n = platform::codepage::is_lead_byte(static_cast<unsigned char>(t[i])) ? 2 : 1;
      if (i + n > t.size()) {
        t[i] = ' ';
        break;
      }
      i += n;
    }
  }
  // The caret stays where it was, so the next typed character overwrites the new blank.
  set_text_and_repaint(t);
}

void InputField::key_delete() {
  if (numeric()) return beep();
  std::string t = caption();
  // At the end of the text nothing is deleted, and no beep is given.
  if (m_caret >= t.size()) return;
  t.erase(m_caret, platform::codepage::char_length(t, m_caret));
  set_text_and_repaint(t);
}

void InputField::key_backspace() {
  if (numeric() || m_caret == 0) return beep();
  std::string t = caption();
  size_t end = std::min(m_caret, t.size());
  size_t start = platform::codepage::previous_char_start(t, end);
  t.erase(start, end - start);
  // The caret goes back by the bytes removed: from 3 to 1 after a double-byte character. The
  // minimum keeps the unsigned offset from wrapping below zero.
  m_caret -= std::min(m_caret, end - start);
  set_text_and_repaint(t);
  place_caret();
}

}  // namespace yorbolec
