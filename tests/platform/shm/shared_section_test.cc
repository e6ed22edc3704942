#include "platform/shm/shared_section.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "platform/proc/last_error.h"

namespace shm = platform::shm;

namespace {

std::string unique_name() { return "test-" + std::to_string(getpid()); }

TEST(SharedSection, StartsZeroedAndIsSeenByAnotherProcess) {
  auto name = unique_name();
  shm::unlink_section(name);
  auto* p = static_cast<unsigned char*>(shm::map_section(name, 4096));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(p[i], 0);
  pid_t child = fork();
  if (child == 0) {
    auto* q = static_cast<char*>(shm::map_section(name, 4096));
    if (!q) _exit(2);
    std::strcpy(q, "from child");
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_STREQ(reinterpret_cast<char*>(p), "from child");
  shm::unlink_section(name);
}

TEST(SharedSection, OwnerOnlyAndSizeChecked) {
  auto name = unique_name() + "-perm";
  shm::unlink_section(name);
  ASSERT_NE(shm::map_section(name, 100), nullptr);
  struct stat st {};
  int fd = shm_open(shm::section_path(name).c_str(), O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  fstat(fd, &st);
  close(fd);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(shm::map_section(name, 1 << 20), nullptr);
  shm::unlink_section(name);
}

// The names live where every user may create one: a section that others
// may open (made by someone else, or loosened since) is refused.
TEST(SharedSection, ASectionOthersMayOpenIsRefused) {
  auto name = unique_name() + "-loose";
  shm::unlink_section(name);
  int fd = shm_open(shm::section_path(name).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fchmod(fd, 0666), 0);
  close(fd);
  EXPECT_EQ(shm::map_section(name, 100), nullptr);
  EXPECT_EQ(platform::get_last_error(), platform::ERROR_ACCESS_DENIED);
  shm::unlink_section(name);
}

}  // namespace
