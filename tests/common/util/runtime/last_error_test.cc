/*
 * Checks the last error, which each thread has for itself, and LastErrorMsg, which writes the
 * code, a colon and the system's text into the caller's buffer. The code is set directly,
 * translated from errno or left by a failed platform call.
 */
#include "common/util/runtime/last_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/win/clipboard.h"
#include "platform/win/window.h"

namespace rt = yorb::runtime;

namespace {

TEST(LastErrorTest, CodeColonAndTheSystemText) {
  char buf[kLastErrorMsgSize];
  rt::set_last_error(rt::ERROR_FILE_NOT_FOUND);
  LastErrorMsg(buf);
  EXPECT_STREQ(buf, "2:指定されたファイルが見つかりません。\r\n");
  rt::set_last_error_from_errno(EACCES);
  LastErrorMsg(buf);
  EXPECT_STREQ(buf, "5:アクセスが拒否されました。\r\n");
}

TEST(LastErrorTest, ACodeWithoutTextGivesOnlyTheCode) {
  char buf[kLastErrorMsgSize];
  // Filled with x, so that a missing end of string after the colon would show in the comparison.
  std::memset(buf, 'x', sizeof buf);
  rt::set_last_error(9999);
  LastErrorMsg(buf);
  EXPECT_STREQ(buf, "9999:");
}

TEST(LastErrorTest, TheErrorBelongsToTheThread) {
  rt::set_last_error(rt::ERROR_ACCESS_DENIED);
  // Starts at 1, so the 0 expected below can only come from the new thread.
  DWORD seen = 1;
  std::thread([&] { seen = rt::last_error(); }).join();
  EXPECT_EQ(seen, 0u);
  EXPECT_EQ(rt::last_error(), rt::ERROR_ACCESS_DENIED);
}

// What a failing platform call left is what LastErrorMsg tells.
TEST(LastErrorTest, TellsWhatTheFailedPlatformCallLeft) {
  char buf[kLastErrorMsgSize];
  EXPECT_FALSE(platform::win::close_clipboard());
  LastErrorMsg(buf);
  EXPECT_STREQ(buf, "1418:スレッドはクリップボードを開いていません。\r\n");
  EXPECT_FALSE(platform::win::destroy_window(0x7FFF0002));
  LastErrorMsg(buf);
  EXPECT_STREQ(buf, "1400:ウィンドウ ハンドルが無効です。\r\n");
}

}  // namespace
