// Only a regular file opens for reading; anything else is refused at once,
// never waited on (a FIFO without a writer would block a plain open).
#include "platform/fs/regular_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

using platform::fs::Links;

struct Case {
  const char* name;
  Links links;
  int expected;  // 0: opened; else the result
  int error;     // errno with -1
};

TEST(RegularFileTest, OnlyARegularFileOpens) {
  char tmpl[] = "/tmp/regular-file-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  FILE* f = fopen((dir + "/file").c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("bytes", f);
  fclose(f);
  ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir((dir + "/folder").c_str(), 0700), 0);
  ASSERT_EQ(::symlink((dir + "/file").c_str(), (dir + "/link").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/null", (dir + "/device").c_str()), 0);
  const Case cases[] = {
      {"file", Links::kFollow, 0, 0},
      {"file", Links::kRefuse, 0, 0},
      {"link", Links::kFollow, 0, 0},
      {"link", Links::kRefuse, -1, ELOOP},
      {"fifo", Links::kFollow, platform::fs::kNotRegularFile, 0},
      {"fifo", Links::kRefuse, platform::fs::kNotRegularFile, 0},
      {"folder", Links::kFollow, platform::fs::kNotRegularFile, 0},
      {"device", Links::kFollow, platform::fs::kNotRegularFile, 0},
      {"missing", Links::kFollow, -1, ENOENT},
  };
  // An open that waits on the FIFO ends the test here instead of hanging it.
  ::alarm(30);
  for (const Case& c : cases) {
    errno = 0;
    int fd = platform::fs::open_regular_for_read((dir + "/" + c.name).c_str(), c.links);
    int error = errno;
    SCOPED_TRACE(std::string(c.name) + (c.links == Links::kRefuse ? ", links refused" : ""));
    if (c.expected == 0) {
      ASSERT_GE(fd, 0);
      char buf[8] = {};
      EXPECT_EQ(::read(fd, buf, sizeof buf), 5);
      ::close(fd);
    } else {
      EXPECT_EQ(fd, c.expected);
      if (c.expected == -1) {
        EXPECT_EQ(error, c.error);
      }
    }
  }
  ::alarm(0);
  std::filesystem::remove_all(dir);
}

}  // namespace
