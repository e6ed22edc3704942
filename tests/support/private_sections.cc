#include "tests/support/private_sections.h"

#include <dirent.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/shm/shared_section.h"

namespace testsupport {
namespace {

pid_t g_owner = 0;

// Every section whose system name starts with this process's prefix.
void remove_own_sections() {
  if (getpid() != g_owner) return;  // a forked child leaves them to its parent
  const std::string stem = platform::shm::section_path("").substr(1);
  DIR* dir = opendir("/dev/shm");
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name.compare(0, stem.size(), stem) == 0) shm_unlink(("/" + name).c_str());
  }
  closedir(dir);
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
