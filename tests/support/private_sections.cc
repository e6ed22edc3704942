#include "tests/support/private_sections.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/shm/shared_section.h"

namespace testsupport {
namespace {

pid_t g_owner = 0;

// Every section whose system name starts with this process's prefix.
void remove_own_sections() {
  if (getpid() != g_owner) return;  // a forked child leaves them to its parent
  platform::shm::unlink_all_sections();
}

}  // namespace

bool use_private_sections(const std::string& tag) {
  setenv("R77140_SHM_PREFIX", (tag + "-" + std::to_string(getpid())).c_str(), 1);
  if (g_owner == 0) {
    g_owner = getpid();
    std::atexit(remove_own_sections);
  }
  return true;
}

}  // namespace testsupport
