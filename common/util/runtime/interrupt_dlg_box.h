// CInterruptDlgBox: the modeless progress-and-cancel box shown while a long
// operation runs on the user-interface thread.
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
#include <optional>

#include "platform/win/dialog.h"
#include "platform/win/types.h"

namespace yorb::runtime {

// The box's template and controls.
inline constexpr int kInterruptTemplateId = 138;
inline constexpr int kInterruptProgressId = 9001;
inline constexpr int kInterruptCancelId = 1010;

// The template: caption "処理中", one instruction line, the bar and Cancel.
const platform::win::DialogTemplate& interrupt_dialog_template();

// Where a box of w x h goes against a parent whose far edges are `parent`'s
// right and bottom (screen coordinates): halfway from the screen origin.
POINT interrupt_dialog_position(const RECT& parent, int w, int h);

}  // namespace yorb::runtime

class CInterruptDlgBox {
 public:
  CInterruptDlgBox(HWND parent, const char* caller_text);
  virtual ~CInterruptDlgBox();
  CInterruptDlgBox(const CInterruptDlgBox&) = delete;
  CInterruptDlgBox& operator=(const CInterruptDlgBox&) = delete;

  // Creates the box from the template, visible at once. `parent` 0 keeps
  // the constructor's. False when the window could not be made.
  bool create(HWND parent = 0);
  // Closes the box (the owner's way out when the work ran to its end).
  void destroy();

  HWND hwnd() const { return m_hwnd; }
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
  char m_text_buffer[16384];
  char* m_text;
  const char* m_caller_text;

 private:
  std::optional<LRESULT> dialog_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);

  HWND m_parent;
  HWND m_hwnd = 0;
};
