// CCommandBar: the function-key bar on template 103 (prompt 5001, command
// field 6001, guides 7001-7010), docked at the top of the frame.
#pragma once
#include "platform/win/types.h"

namespace app4070 {

class CForm;

class CCommandBar {
 public:
  // Creates the bar as a child of the frame, at `top` of its client area
  // and the client area's width; false on failure.
  bool create(HWND frame, int top, int width);
  HWND hwnd() const { return m_hwnd; }
  int height() const;
  // Right-aligns the guides (one horizontal dialog unit apart), the command
  // field left of them, and stretches the prompt over the rest.
  void layout();
  // A guide's click: the key of the guide table posted to the waiting
  // field when it accepts the button's bit, else a beep.
  void OnOLECClick(int button_id);
  void attach(CForm* form) { m_form = form; }

 private:
  HWND m_hwnd = 0;
  HWND m_frame = 0;
  CForm* m_form = nullptr;
};

}  // namespace app4070
