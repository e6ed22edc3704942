#include "platform/win/clipboard.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/platform/win/win_test_support.h"

namespace pw = platform::win;

namespace {

class ClipboardTest : public wintest::WinTest {};

TEST_F(ClipboardTest, TextRoundTripNeedsTheClipboardOpen) {
  HWND w = pw::create_window({});
  EXPECT_FALSE(pw::set_clipboard_text("closed"));
  ASSERT_TRUE(pw::open_clipboard(w));
  EXPECT_TRUE(pw::empty_clipboard());
  EXPECT_TRUE(pw::set_clipboard_text(std::string("品番\0tail", 9)));
  EXPECT_TRUE(pw::close_clipboard());
  EXPECT_EQ(pw::get_clipboard_owner(), w);
  EXPECT_TRUE(pw::is_clipboard_format_available(pw::CF_TEXT));
  EXPECT_FALSE(pw::get_clipboard_text().has_value());  // closed
  ASSERT_TRUE(pw::open_clipboard(0));
  EXPECT_EQ(pw::get_clipboard_text().value(), "品番");
  EXPECT_EQ(pw::get_clipboard_handle(pw::CF_BITMAP), 0u);
  EXPECT_TRUE(pw::close_clipboard());
  EXPECT_FALSE(pw::close_clipboard());
}

TEST_F(ClipboardTest, InjectedFailuresAndAnotherOpener) {
  HWND w = pw::create_window({});
  pw::fail_clipboard_open(2);
  EXPECT_FALSE(pw::open_clipboard(w));
  EXPECT_FALSE(pw::open_clipboard(w));
  EXPECT_TRUE(pw::open_clipboard(w));
  bool other_opened = true;
  std::thread([&] { other_opened = pw::open_clipboard(0); }).join();
  EXPECT_FALSE(other_opened);
  pw::close_clipboard();
  pw::fail_clipboard_open(-1);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(pw::open_clipboard(w));
  pw::reset_clipboard();
  EXPECT_TRUE(pw::open_clipboard(w));
  pw::close_clipboard();
}

TEST_F(ClipboardTest, BitmapHandlesAreReleasedWhenReplacedOrEmptied) {
  std::vector<HANDLE32> released;
  pw::set_clipboard_release([&](UINT format, HANDLE32 h) {
    EXPECT_EQ(format, pw::CF_BITMAP);
    released.push_back(h);
  });
  ASSERT_TRUE(pw::open_clipboard(0));
  pw::set_clipboard_handle(pw::CF_BITMAP, 0x5001);
  pw::set_clipboard_handle(pw::CF_BITMAP, 0x5002);
  EXPECT_EQ(pw::get_clipboard_handle(pw::CF_BITMAP), 0x5002u);
  pw::empty_clipboard();
  pw::close_clipboard();
  EXPECT_EQ(released, (std::vector<HANDLE32>{0x5001, 0x5002}));
  pw::set_clipboard_release(nullptr);
}

}  // namespace
