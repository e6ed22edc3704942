// Helpers shared by the window-system tests: a fixture that resets the
// window system and a window that records the messages it gets.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/messages.h"
#include "platform/win/reset.h"
#include "platform/win/window.h"

namespace wintest {

class WinTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::win::reset_window_system(); }
};

struct Seen {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
};

// A top-level (or child) window whose procedure logs every message into
// `log` before the default handling.
inline HWND logging_window(std::vector<Seen>& log, HWND parent = 0, int id = 0, DWORD style = 0) {
  return platform::win::create_window(
      {.class_name = "Logger",
       .style = style,
       .parent = parent,
       .id = id,
       .proc = [&log](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
         log.push_back({w, m, wp});
         return platform::win::def_window_proc(w, m, wp, lp);
       },
       .cx = 100,
       .cy = 50});
}

// Only the messages of the given numbers, in order.
inline std::vector<UINT> only(const std::vector<Seen>& log, std::initializer_list<UINT> wanted) {
  std::vector<UINT> out;
  for (auto& s : log)
    for (UINT w : wanted)
      if (s.msg == w) out.push_back(s.msg);
  return out;
}

}  // namespace wintest
