// The host side of reading form-control fields, shared by the field
// dialogs and the spool dialog: the event sink takes OLECReturn (and the
// guide buttons' OLECClick), a read arms one field, focuses it and waits
// on ActiveInputId with Waiting3.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "common/dialogs/olec_wrappers.h"
#include "platform/win/dialog.h"
#include "shared/olec_state.h"

namespace yorb32 {

class FieldHost {
 public:
  static constexpr size_t kReturnTextSize = 16384;

  // Takes the events of `dlg`'s controls. `neutral` gets the focus after a
  // commit (0: the dialog itself).
  void attach(HWND dlg, int neutral = 0);
  // Arms field `id` with `act_flag`, focuses it and waits for its commit.
  void read(int id, WORD act_flag);
  // The committed text (as the field handed it over).
  std::string text() const { return std::string(m_text.data()); }
  // Zero-fills the text buffer (nothing of an entry stays behind).
  void wipe();

  WORD ActiveInputId = 0;
  WORD ReturnActFlag = 0;
  // OLECClick of a guide button (7001-7010); unset: ignored.
  std::function<void(int id)> on_guide_click;

 private:
  HWND m_dlg = 0;
  int m_neutral = 0;
  std::vector<char> m_text = std::vector<char>(kReturnTextSize, '\0');
};

// The form-control defaults of the field dialogs' templates: Shift-JIS
// font of `face` at `points`, normal weight, the given border and bevel.
olec::OlecState field_dialog_state(olec::OlecKind kind, const char* face, int points, int16_t border_type,
                                   int16_t bevel, int16_t alignment);

// A modal dialog that starts its entry loop on the first "shown"
// notification: posts `entry_command` once, and runs `entry` when it
// arrives. The close command is refused (the close box is greyed).
struct EntryDialog {
  int entry_command = 0;
  // Caption of the note shown when the form controls cannot be made (the
  // dialog's own when null); the dialog then answers -1.
  const char* caption = nullptr;
  std::function<void(HWND)> init;                 // WM_INITDIALOG
  std::function<void(HWND)> entry;                // the entry loop; it ends the dialog
  std::function<bool(HWND, int id)> command;      // other WM_COMMANDs; true when handled
};
INT_PTR run_entry_dialog(const platform::win::DialogTemplate& tmpl, HWND owner, EntryDialog spec);

// The window a dialog opened with no owner of its own belongs to, and
// disables while it runs: the caller's active window (which may be another
// dialog over the main window); with none active, the window in front of
// the main window's family (the owner chain's root of the active window,
// else the program's oldest visible unowned window); 0 when it has none.
HWND caller_window();

// Beeps as the fields do for a refused value.
void refuse_beep();

}  // namespace yorb32
