#include "platform/win/window.h"

#include <gtest/gtest.h>

#include "platform/win/messages.h"

namespace pw = platform::win;

namespace {

TEST(Window, ParentOfChildAndOfOwnedPopup) {
  HWND frame = pw::create_window({.class_name = "Frame"});
  HWND child = pw::create_window({.class_name = "Edit", .parent = frame, .id = 3001});
  HWND popup = pw::create_window({.class_name = "Dialog", .owner = frame});
  EXPECT_EQ(pw::get_parent(child), frame);
  EXPECT_EQ(pw::get_parent(popup), frame);
  EXPECT_EQ(pw::get_parent(frame), 0u);
  EXPECT_EQ(pw::get_dlg_ctrl_id(child), 3001);
  EXPECT_TRUE(pw::destroy_window(frame));
  EXPECT_FALSE(pw::is_window(child));
  EXPECT_FALSE(pw::is_window(popup));
  pw::reset_windows();
}

TEST(Window, SendIsSynchronousAndMayNest) {
  std::vector<UINT> seen;
  HWND a = 0;
  a = pw::create_window({.proc = [&](HWND w, UINT m, WPARAM wp, LPARAM) -> LRESULT {
    seen.push_back(m);
    if (m == pw::WM_COMMAND && wp == 1) return pw::send_message(w, pw::WM_COMMAND, 2, 0) + 1;
    return m == pw::WM_COMMAND ? 10 : 0;
  }});
  EXPECT_EQ(pw::send_message(a, pw::WM_COMMAND, 1, 0), 11);
  EXPECT_EQ(seen, (std::vector<UINT>{pw::WM_CREATE, pw::WM_COMMAND, pw::WM_COMMAND}));
  EXPECT_EQ(pw::send_message(0xDEAD, pw::WM_COMMAND, 1, 0), 0);
  pw::reset_windows();
}

}  // namespace
