// CInterruptDlgBox: the modeless progress-and-cancel box shown while a long
// operation runs on the user-interface thread.
//
// Every module that shows it carries its own copy of the class (this source
// is compiled into YORB32 and linked into R77140, Tabulo32 and 4070 as the
// static library yorb_interrupt_dlg, hidden in each) on its own template:
// the module passes its template id and text-buffer size (kInterruptDlg...).
//
// Owner protocol: construct it, set m_maximum and m_cancel_visible, call
// create(); then per unit of work call MessageQueue(owner), stop when
// m_interrupted is 1, do the unit and step the bar (PBM_STEPIT or
// PBM_DELTAPOS to progress()). Afterwards, when m_interrupted is still 0,
// call destroy(); Cancel has already closed the box otherwise.
//
// Calling thread: the user-interface thread. The object must outlive its
// window (the destructor closes a window still up).
#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/win/dialog.h"
#include "platform/win/types.h"

namespace yorb::runtime {

// The box's controls.
inline constexpr int kInterruptProgressId = 9001;
inline constexpr int kInterruptCancelId = 1010;

// Each module's template id and the size of the text buffer it gives the box.
struct InterruptDlgModule {
  int template_id;
  size_t text_size;
};
inline constexpr InterruptDlgModule kInterruptDlgYorb32{138, 16384};
inline constexpr InterruptDlgModule kInterruptDlgTabulo32{138, 16384};
inline constexpr InterruptDlgModule kInterruptDlg4070{133, 255};
inline constexpr InterruptDlgModule kInterruptDlgR77140{143, 255};

// The template with that id: caption "処理中", one instruction line, the bar
// and Cancel (the same in every module). Null for an id no module carries.
const platform::win::DialogTemplate* interrupt_dialog_template(int template_id);

// Where a box of w x h goes against a parent whose far edges are `parent`'s
// right and bottom (screen coordinates): halfway from the screen origin.
POINT interrupt_dialog_position(const RECT& parent, int w, int h);

}  // namespace yorb::runtime

class CInterruptDlgBox {
 public:
  // `module`: the showing module's template and text-buffer size.
  CInterruptDlgBox(HWND parent, const char* caller_text, const yorb::runtime::InterruptDlgModule& module);
  virtual ~CInterruptDlgBox();
  CInterruptDlgBox(const CInterruptDlgBox&) = delete;
  CInterruptDlgBox& operator=(const CInterruptDlgBox&) = delete;

  // Creates the box from the module's template, visible at once. `parent`
  // 0 keeps the constructor's. False when the window could not be made (or
  // the template id is not one a module carries).
  bool create(HWND parent = 0);
  // Closes the box (the owner's way out when the work ran to its end).
  void destroy();

  HWND hwnd() const { return m_hwnd; }
  int template_id() const { return m_template_id; }
  size_t text_size() const { return m_text_buffer.size(); }
  // The progress bar (control 9001), 0 when the box is not up.
  HWND progress() const;

  // Sets up the box: places it, sets the bar to 0 ... m_maximum with step 1
  // and hides Cancel when m_cancel_visible is 0.
  virtual bool on_init_dialog();
  // Cancel (button 1010 or the dialog's cancel command): sets the flag and
  // closes the box.
  virtual void on_cancel();

  BYTE m_interrupted = 0;
  DWORD m_maximum = 0;
  BYTE m_cancel_visible = 1;  // the owner sets it before create()

 private:
  std::vector<char> m_text_buffer;  // reserved for the owner; the box never uses it

 public:
  char* m_text;
  const char* m_caller_text;

 private:
  std::optional<LRESULT> dialog_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);

  int m_template_id;
  HWND m_parent;
  HWND m_hwnd = 0;
};
