// A visible top-level window that records the command ids it is sent, the
// owner that the picker and dialog tests give their dialogs.
#pragma once
#include <vector>

#include "platform/win/messages.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"

namespace testsupport {

inline HWND command_window(std::vector<int>& commands) {
  namespace pw = platform::win;
  return pw::create_window({.class_name = "Frame",
                            .style = pw::WS_VISIBLE,
                            .proc = [&commands](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                              if (m == pw::WM_COMMAND) commands.push_back(LOWORD(wp));
                              return pw::def_window_proc(w, m, wp, lp);
                            },
                            .cx = 800,
                            .cy = 600});
}

}  // namespace testsupport
