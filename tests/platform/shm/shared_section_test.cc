/*
 * Checks named shared memory sections: their contents are shared between processes, their mode is
 * 0600, and mapping gives null for a wrong size, owner or mode. Each test takes its own name,
 * unlinks what may be left under it, makes a section through map_section or directly with shm_open
 * on section_path, and unlinks it at the end. A failed ASSERT skips that last unlink, which is why
 * the first one is needed.
 */
#include "platform/shm/shared_section.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "platform/proc/last_error.h"
#include "tests/support/other_account.h"

namespace shm = platform::shm;

namespace {

// The process id keeps test programs that run at the same time apart. A test takes the name before
// it forks, since a call in the child would give another name.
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
    // The child leaves with _exit, so it neither runs the parent's exit handlers nor carries on
    // with the remaining tests.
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
  // The section was made for 100 bytes, so a request for 1 MiB must fail rather than give
  // addresses beyond its end.
  EXPECT_EQ(shm::map_section(name, 1 << 20), nullptr);
  shm::unlink_section(name);
}

// Another account makes the section first, open to all: it is refused, so
// nothing stored there is read or planted through it.
TEST(SharedSection, RefusesASectionMadeFirstByAnotherAccount) {
  auto name = unique_name() + "-planted";
  shm::unlink_section(name);
  std::string path = shm::section_path(name);
  ASSERT_EQ(testsupport::run_as_other([&] {
              int fd = shm_open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
              if (fd < 0) return 1;
              // The umask can take bits away from the mode given to shm_open, so fchmod sets 0666
              // explicitly.
              int ok = fchmod(fd, 0666) == 0 && ftruncate(fd, 4096) == 0;
              close(fd);
              return ok ? 0 : 2;
            }),
            0);
  EXPECT_EQ(shm::map_section(name, 4096), nullptr);
  shm::unlink_section(name);
}

TEST(SharedSection, RefusesOwnSectionOpenedUpToOthers) {
  auto name = unique_name() + "-wide";
  shm::unlink_section(name);
  int fd = shm_open(shm::section_path(name).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fchmod(fd, 0644), 0);
  close(fd);
  // The owner and the call are in order here; only the read bits for group and others cause the
  // refusal.
  EXPECT_EQ(shm::map_section(name, 4096), nullptr);
  shm::unlink_section(name);
}

TEST(SharedSection, AnotherAccountCannotReadIt) {
  auto name = unique_name() + "-kept";
  shm::unlink_section(name);
  auto* p = static_cast<char*>(shm::map_section(name, 4096));
  ASSERT_NE(p, nullptr);
  std::strcpy(p, "secret");
  std::string path = shm::section_path(name);
  EXPECT_EQ(testsupport::run_as_other([&] {
              int fd = shm_open(path.c_str(), O_RDONLY, 0);
              return fd < 0 ? 0 : 1;
            }),
            0);
  shm::unlink_section(name);
}

}  // namespace
