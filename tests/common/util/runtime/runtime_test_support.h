// Shared by the runtime tests: a fixture that puts the window system back
// after each test, and a window that logs the messages it is given.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "platform/win/reset.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"

namespace runtimetest {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::win::reset_beeps(); }
  void TearDown() override { platform::win::reset_window_system(); }
};

struct Logged {
  UINT msg;
  WPARAM wp;
};

// A visible top-level window logging every message before the default
// handling; `on` (when given) runs for each message first.
inline HWND logging_window(std::vector<Logged>& log, std::function<void(HWND, UINT, WPARAM)> on = {}) {
  return platform::win::create_window({.class_name = "Logger",
                                       .style = platform::win::WS_VISIBLE,
                                       .proc =
                                           [&log, on](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                             log.push_back({m, wp});
                                             if (on) on(w, m, wp);
                                             return platform::win::def_window_proc(w, m, wp, lp);
                                           },
                                       .cx = 200,
                                       .cy = 100});
}

inline int count(const std::vector<Logged>& log, UINT msg) {
  int n = 0;
  for (auto& l : log) n += l.msg == msg;
  return n;
}

}  // namespace runtimetest
