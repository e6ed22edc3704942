// Edit controls: single-line (and simple multi-line) text entry over the
// shared editing core, with the usual edit messages and notifications.
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/win/clipboard.h"
#include "platform/win/controls/controls.h"
#include "platform/win/controls/text_edit.h"
#include "platform/win/focus.h"
#include "platform/win/internal.h"
#include "platform/win/keyboard.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace platform::win::detail {
namespace {

// Feeds window messages into a TextEdit and passes each outcome on to the window and its parent.
// Keys and characters go through on_key and on_char, everything else is handled in edit_proc, and
// edits that return a Result end in report, which stores the new text before it notifies. The text
// lives in two places, the editing core and the window, so creation and WM_SETTEXT reload the core
// from the window. Styles are read from the window for each message, so a change such as
// EM_SETREADONLY acts at once.
struct EditState {
  TextEdit edit;
  bool modified = false;
  char password_char = 0;
};

DWORD style_of(HWND wnd) { return static_cast<DWORD>(get_window_long(wnd, GWL_STYLE)); }

// Shows the outcome of an edit: the text in the window, the notifications.
void report(HWND wnd, EditState& st, TextEdit::Result r) {
  // The window text is stored before the notifications go out, so a parent that reads the text
  // while handling EN_UPDATE or EN_CHANGE gets the new one.
  if (r.changed) {
    st.modified = true;
    store_window_text(wnd, st.edit.text());
    notify_parent(wnd, EN_UPDATE);
    notify_parent(wnd, EN_CHANGE);
  }
  // Can follow a change: a paste that was cut to fit both changes the text and hits the limit.
  if (r.too_long) notify_parent(wnd, EN_MAXTEXT);
  if (r.refused) message_beep(0);
}

bool read_only(HWND wnd) { return style_of(wnd) & ES_READONLY; }

void copy(HWND wnd, const EditState& st) {
  // Leaving before the clipboard is opened keeps its old contents when there is nothing to copy,
  // and password text never gets there.
  if ((style_of(wnd) & ES_PASSWORD) || st.edit.sel_start() == st.edit.sel_end()) return;
  if (!open_clipboard(wnd)) return;
  empty_clipboard();
  set_clipboard_text(st.edit.selected());
  close_clipboard();
}

void paste(HWND wnd, EditState& st) {
  if (read_only(wnd) || !open_clipboard(wnd)) return;
  auto text = get_clipboard_text();
  // Closed before the edit is made, because report calls into the parent, which should not run
  // while this window holds the clipboard.
  close_clipboard();
  if (!text) return;
  std::string s = *text;
  // A single-line control takes only what precedes the first line break: "ab\r\ncd" pastes "ab".
  // Without a break find_first_of gives npos and the whole text stays.
  if (!(style_of(wnd) & ES_MULTILINE)) s = s.substr(0, s.find_first_of("\r\n"));
  report(wnd, st, st.edit.replace_selection(s, true));
}

// Lines of a multi-line text: start offsets.
std::vector<size_t> line_starts(const std::string& t) {
  // Offset 0 is there even for an empty text, so there is at least one line and the "upper_bound
  // minus one" lookups below cannot go under zero. "ab\r\ncd" gives {0, 4}; a text ending in CR LF
  // gets an empty last line.
  std::vector<size_t> starts{0};
  for (size_t i = 0; i + 1 < t.size(); ++i)
    if (t[i] == '\r' && t[i + 1] == '\n') starts.push_back(i + 2);
  return starts;
}

// Counts bytes, not characters, and leaves out the CR LF; the last line runs to the end of the
// text.
size_t line_length(const std::string& t, size_t start) {
  size_t end = t.find("\r\n", start);
  return (end == std::string::npos ? t.size() : end) - start;
}

LRESULT on_key(HWND wnd, EditState& st, WPARAM vk) {
  // A negative key state means that the key is down.
  bool shift = get_key_state(VK_SHIFT) < 0;
  bool ctrl = get_key_state(VK_CONTROL) < 0;
  auto& e = st.edit;
  switch (vk) {
    case VK_LEFT: e.left(shift); break;
    case VK_RIGHT: e.right(shift); break;
    case VK_HOME: e.home(shift); break;
    case VK_END: e.end(shift); break;
    case VK_DELETE:
      // Shift+Delete cuts: the copy has to come first, since the replacement destroys the
      // selection. On a read-only control only the copy remains.
      if (shift) {
        copy(wnd, st);
        if (!read_only(wnd)) report(wnd, st, e.replace_selection("", false));
      } else if (!read_only(wnd)) {
        report(wnd, st, e.delete_forward());
      }
      break;
    case VK_INSERT:
      if (ctrl) copy(wnd, st);
      if (shift) paste(wnd, st);
      break;
    // Keys not handled here return before the repaint below.
    default: return 0;
  }
  invalidate(wnd);
  return 0;
}

LRESULT on_char(HWND wnd, EditState& st, WPARAM ch) {
  DWORD style = style_of(wnd);
  switch (ch) {
    // Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+A arrive as these control characters. They are handled ahead
    // of the read-only test, so that copying and selecting still work without a beep.
    case 0x03: copy(wnd, st); return 0;
    case 0x16: paste(wnd, st); return 0;
    case 0x18:
      copy(wnd, st);
      if (!read_only(wnd)) report(wnd, st, st.edit.replace_selection("", false));
      return 0;
    case 0x01: st.edit.select(0, -1); invalidate(wnd); return 0;
    default: break;
  }
  if (read_only(wnd)) {
    message_beep(0);
    return 0;
  }
  TextEdit::Options o{(style & ES_MULTILINE) != 0, (style & ES_NUMBER) != 0, (style & ES_UPPERCASE) != 0,
                      (style & ES_LOWERCASE) != 0};
  // A double-byte character comes as two messages, so a single call may only store the lead byte
  // and report nothing.
  report(wnd, st, st.edit.type(static_cast<BYTE>(ch), o));
  return 0;
}

}  // namespace

LRESULT edit_proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto st = control_state<EditState>(wnd, msg);
  if (!st) return def_window_proc(wnd, msg, wp, lp);
  auto& e = st->edit;
  DWORD style = style_of(wnd);
  switch (msg) {
    case WM_CREATE:
      e.set_text(get_window_text(wnd));
      if (style & ES_PASSWORD) st->password_char = '*';
      return 0;
    case WM_SETTEXT: {
      // The default procedure stores the text first; the core then reads it back from the window,
      // which also resets the caret and selection.
      def_window_proc(wnd, msg, wp, lp);
      e.set_text(get_window_text(wnd));
      st->modified = false;
      if (!(style & ES_MULTILINE)) {
        notify_parent(wnd, EN_UPDATE);
        notify_parent(wnd, EN_CHANGE);
      }
      return TRUE;
    }
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // Asking for all keys lets Enter reach the control as a new line instead of pressing the
      // dialog's default button.
      if ((style & ES_MULTILINE) && (style & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_CHAR:
      return on_char(wnd, *st, wp);
    case WM_KEYDOWN:
      return on_key(wnd, *st, wp);
    case WM_SETFOCUS:
      notify_parent(wnd, EN_SETFOCUS);
      invalidate(wnd);
      return 0;
    case WM_KILLFOCUS:
      // Otherwise a lead byte left waiting would join the first byte typed after the focus
      // returns.
      e.forget_lead();
      notify_parent(wnd, EN_KILLFOCUS);
      invalidate(wnd);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      set_focus(wnd);
      // The click position is not used: the caret goes to the end of the text with nothing
      // selected.
      e.select(static_cast<long>(e.text().size()), static_cast<long>(e.text().size()));
      return 0;
    case EM_GETSEL: {
      DWORD s = static_cast<DWORD>(e.sel_start()), t = static_cast<DWORD>(e.sel_end());
      if (wp) *reinterpret_cast<DWORD*>(wp) = s;
      if (lp) *reinterpret_cast<DWORD*>(lp) = t;
      // The packed result holds only the low 16 bits of each offset; the optional pointers receive
      // them in 32 bits.
      return MAKELONG(static_cast<WORD>(s), static_cast<WORD>(t));
    }
    case EM_SETSEL:
      e.select(static_cast<long>(static_cast<intptr_t>(wp)), static_cast<long>(lp));
      invalidate(wnd);
      return 0;
    case EM_REPLACESEL:
      report(wnd, *st, e.replace_selection(lp ? reinterpret_cast<const char*>(lp) : "", true));
      return 0;
    case EM_LIMITTEXT:
      // Zero means no practical limit, the same value a new TextEdit starts with.
      e.set_limit(wp ? wp : 0x7FFFFFFE);
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(e.limit());
    case EM_GETMODIFY:
      return st->modified;
    case EM_SETMODIFY:
      st->modified = wp != 0;
      return 0;
    case EM_SETREADONLY:
      set_window_long(wnd, GWL_STYLE, wp ? (style | ES_READONLY) : (style & ~ES_READONLY));
      return TRUE;
    case EM_SETPASSWORDCHAR:
      st->password_char = static_cast<char>(wp);
      invalidate(wnd);
      return 0;
    case EM_GETPASSWORDCHAR:
      return static_cast<BYTE>(st->password_char);
    case EM_GETLINECOUNT:
      return static_cast<LRESULT>((style & ES_MULTILINE) ? line_starts(e.text()).size() : 1);
    case EM_LINEINDEX: {
      auto starts = line_starts(e.text());
      long line = static_cast<long>(static_cast<intptr_t>(wp));
      // A negative line means the caret's line. The number of starts at or before the caret, less
      // one, is its index: with starts {0, 4} and caret 5 that is 2 - 1 = 1.
      if (line < 0) line = static_cast<long>(std::upper_bound(starts.begin(), starts.end(), e.caret()) - starts.begin()) - 1;
      return line < static_cast<long>(starts.size()) ? static_cast<LRESULT>(starts[static_cast<size_t>(line)]) : -1;
    }
    case EM_LINEFROMCHAR: {
      auto starts = line_starts(e.text());
      size_t at = static_cast<intptr_t>(wp) < 0 ? e.caret() : wp;
      return static_cast<LRESULT>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
    }
    case EM_LINELENGTH: {
      auto starts = line_starts(e.text());
      // The parameter is a character offset, not a line number; an offset past the end falls on
      // the last line.
      size_t at = static_cast<intptr_t>(wp) < 0 ? e.caret() : wp;
      size_t line = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
      return static_cast<LRESULT>(line_length(e.text(), starts[line]));
    }
    case EM_GETLINE: {
      auto starts = line_starts(e.text());
      if (wp >= starts.size() || !lp) return 0;
      char* out = reinterpret_cast<char*>(lp);
      WORD room;
      // The caller puts the buffer's size in its first word, so it must be read before the text
      // overwrites it. No NUL is added; the caller relies on the returned length.
      std::memcpy(&room, out, sizeof room);
      size_t n = std::min<size_t>(room, line_length(e.text(), starts[wp]));
      std::memcpy(out, e.text().data() + starts[wp], n);
      return static_cast<LRESULT>(n);
    }
    case WM_COPY:
      copy(wnd, *st);
      return 0;
    case WM_CUT:
      copy(wnd, *st);
      if (!read_only(wnd)) report(wnd, *st, e.replace_selection("", false));
      return 0;
    case WM_PASTE:
      paste(wnd, *st);
      return 0;
    case WM_CLEAR:
      if (!read_only(wnd)) report(wnd, *st, e.replace_selection("", false));
      return 0;
    default:
      return def_window_proc(wnd, msg, wp, lp);
  }
}

}  // namespace platform::win::detail
