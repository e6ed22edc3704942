#include "common/util/runtime/last_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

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
  std::memset(buf, 'x', sizeof buf);
  rt::set_last_error(9999);
  LastErrorMsg(buf);
  EXPECT_STREQ(buf, "9999:");
}

TEST(LastErrorTest, TheErrorBelongsToTheThread) {
  rt::set_last_error(rt::ERROR_ACCESS_DENIED);
  DWORD seen = 1;
  std::thread([&] { seen = rt::last_error(); }).join();
  EXPECT_EQ(seen, 0u);
  EXPECT_EQ(rt::last_error(), rt::ERROR_ACCESS_DENIED);
}

}  // namespace
