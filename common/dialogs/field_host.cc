// The host side of the field-read protocol and the entry dialogs' start.
#include "common/dialogs/field_host.h"

#include <cstring>

#include "common/dialogs/form_controls_check.h"
#include "common/util/runtime/message_pump.h"
#include "platform/com/containment.h"
#include "platform/win/focus.h"
#include "platform/win/message_box.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace pw = platform::win;
namespace com = platform::com;

namespace yorb32 {

namespace {
constexpr com::DISPID kReturnOrClick = 1;  // OLECReturn of the fields, OLECClick of the displays
bool is_field(int id) { return (id >= 3001 && id <= 3999) || (id >= 6001 && id <= 6999); }
}  // namespace

// The handler keeps a pointer to this object, so the FieldHost must live as long as the dialog can
// raise events. `neutral` is the control that takes the focus between reads; 0 means the dialog
// itself.
void FieldHost::attach(HWND dlg, int neutral) {
  m_dlg = dlg;
  m_neutral = neutral;
  com::set_event_handler(dlg, [this](HWND, int id, com::DISPID e, const std::vector<com::Variant>& a) {
    if (e != kReturnOrClick) return;
    if (is_field(id) && a.size() >= 2) {
      ReturnActFlag = static_cast<WORD>(a[0].as_i2());
      std::string t = a[1].as_text();
      // Longer text is cut so that the terminator always fits in m_text.
      size_t n = std::min(t.size(), m_text.size() - 1);
      std::memcpy(m_text.data(), t.data(), n);
      m_text[n] = '\0';
      // Clearing the id marks the read as answered. It comes after the flag and the text are
      // stored, so that read() finds both in place when its wait ends.
      ActiveInputId = 0;
      pw::set_focus(m_neutral ? pw::get_dlg_item(m_dlg, m_neutral) : m_dlg);
    } else if (id >= 7001 && id <= 7010 && on_guide_click) {
      on_guide_click(id);
    }
  });
}

// Gives the field the focus and waits on ActiveInputId, which the handler set by attach() clears
// when the field returns. The answer is then in ReturnActFlag and m_text, so attach() must have
// run before.
void FieldHost::read(int id, WORD act_flag) {
  auto field = CYorbOLECInput::FromDlgItem(m_dlg, id);
  field.SetActFlag(static_cast<int16_t>(act_flag));
  pw::set_focus(field.GetSafeHwnd());
  ActiveInputId = static_cast<WORD>(id);
  Waiting3(&ActiveInputId);
}

void FieldHost::wipe() { std::memset(m_text.data(), 0, m_text.size()); }

olec::OlecState field_dialog_state(olec::OlecKind kind, const char* face, int points, int16_t border_type,
                                   int16_t bevel, int16_t alignment) {
  olec::OlecState st = olec::default_state(kind);
  // The font size is kept in ten-thousandths of a point: 12 points become 120000.
  st.font = {face, static_cast<int64_t>(points) * 10000, 400, 128, false, false, false};
  st.border_style = 0;
  st.border_type = border_type;
  st.bevel_width = bevel;
  st.alignment = alignment;
  st.line = 1;
  st.click_flag = 0;
  return st;
}

// Returns -1 without opening anything when the form controls are not ready; containment is enabled
// before that check. The dialog is modal, so the handler can refer to `spec` until dialog_box
// returns.
INT_PTR run_entry_dialog(const pw::DialogTemplate& tmpl, HWND owner, EntryDialog spec) {
  com::enable_control_containment();
  if (!form_controls_ready(owner, spec.caption, tmpl)) return -1;
  bool started = false;
  return pw::dialog_box(tmpl, owner, [&](HWND dlg, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    switch (msg) {
      case pw::WM_INITDIALOG:
        if (spec.init) spec.init(dlg);
        return TRUE;
      case pw::WM_SHOWWINDOW:
        // The entry command is posted, not called, so that entry() starts only after the showing
        // has been handled; it may wait for fields for a long time. The flag keeps a second
        // showing from starting it again.
        if (wp && !started && spec.entry_command) {
          started = true;
          pw::post_message(dlg, pw::WM_COMMAND, static_cast<WPARAM>(spec.entry_command), 0);
        }
        return std::nullopt;
      case pw::WM_SYSCOMMAND:
        // The system uses the low four bits of this value itself, so they are masked off: 0xF063
        // still counts as SC_CLOSE, 0xF060.
        if ((wp & 0xFFF0) == pw::SC_CLOSE) return 0;  // greyed
        return std::nullopt;
      case pw::WM_CLOSE:
        return 0;
      case pw::WM_COMMAND: {
        int id = static_cast<int>(wp & 0xFFFF);
        // The high word is 0 in the posted command, so a notification with another code from a
        // control of the same id does not start the entry again.
        if (spec.entry_command && id == spec.entry_command && (wp >> 16) == 0) {
          if (spec.entry) spec.entry(dlg);
          return 0;
        }
        // The dialog's own handler is asked first, so it can still use IDOK or IDCANCEL for a
        // button; only what it declines is swallowed below.
        if (spec.command && spec.command(dlg, id)) return 0;
        // Esc and Enter belong to the fields, never to the dialog.
        if (id == pw::IDOK || id == pw::IDCANCEL) return 0;
        return std::nullopt;
      }
    }
    return std::nullopt;
  });
}

// Picks an owner for a dialog whose caller names none: the active top-level window if it takes
// input, else a window of the same family that does, else the main window even if it is disabled.
// 0 means that no main window was found.
HWND caller_window() {
  // Climbs through the owners until a window has none: a popup owned by a dialog that the main
  // window owns leads to the main window.
  auto root = [](HWND w) {
    w = pw::get_top_level(w);
    while (HWND o = pw::get_owner(w)) w = pw::get_top_level(o);
    return w;
  };
  auto takes_input = [](HWND w) { return pw::is_window_visible(w) && pw::is_window_enabled(w); };
  HWND active = pw::get_active_window();
  if (active && takes_input(pw::get_top_level(active))) return pw::get_top_level(active);
  HWND main = active ? root(active) : 0;
  if (!main) {
    auto all = pw::top_level_windows();
    // Searched from the end of the list, so of several visible windows without an owner the last
    // one listed counts as the main window.
    for (auto it = all.rbegin(); it != all.rend() && !main; ++it)
      if (!pw::get_owner(*it) && pw::is_window_visible(*it)) main = *it;
  }
  if (!main) return 0;
  // With nothing of the program active: the window of the main window's
  // family in front, which is where the user last worked.
  for (HWND w : pw::top_level_windows())
    if (takes_input(w) && root(w) == main) return w;
  return main;
}

void refuse_beep() { pw::message_beep(0); }

}  // namespace yorb32
