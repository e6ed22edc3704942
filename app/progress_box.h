// The print run's progress box on the program's template 133: "処理中",
// the instruction line, progress bar 9001 and Cancel 1010. Cancel sets
// the interrupted flag and closes the box; the page loop looks at the
// flag before each page.
#pragma once
#include "platform/win/types.h"

namespace app4070 {

inline constexpr int kProgressTemplate = 133;
inline constexpr int kProgressBarId = 9001;
inline constexpr int kProgressCancelId = 1010;

class ProgressBox {
 public:
  ProgressBox(HWND owner, const char* text);
  ~ProgressBox();
  ProgressBox(const ProgressBox&) = delete;
  ProgressBox& operator=(const ProgressBox&) = delete;

  // Modeless, visible; the bar from 0 to `maximum` in steps of 1.
  bool create(unsigned maximum, bool cancel_visible);
  void step();
  void destroy();
  HWND hwnd() const { return m_hwnd; }
  bool interrupted() const { return m_interrupted; }

 private:
  HWND m_owner;
  const char* m_text;
  HWND m_hwnd = 0;
  bool m_interrupted = false;
};

}  // namespace app4070
