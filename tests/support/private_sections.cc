#include "tests/support/private_sections.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/shm/shared_section.h"

namespace testsupport {
namespace {

pid_t g_owner = 0;
std::vector<std::string>* g_prefixes = nullptr;  // never destroyed: read at exit

void remove_own_sections() {
  if (getpid() != g_owner) return;  // a forked child leaves them to its parent
  for (const std::string& prefix : *g_prefixes) {
    setenv("R77140_SHM_PREFIX", prefix.c_str(), 1);
    platform::shm::unlink_all_sections();
  }
}

}  // namespace

bool use_private_sections(const std::string& tag) {
  const std::string prefix = tag + "-" + std::to_string(getpid());
  const char* before = std::getenv("R77140_SHM_PREFIX");
  const bool started_again = before && prefix == before;  // this process, before it started itself again
  setenv("R77140_SHM_PREFIX", prefix.c_str(), 1);
  // Process ids come round again: sections a killed process of this id left
  // behind are not taken over.
  if (!started_again) platform::shm::unlink_all_sections();
  if (g_owner == 0) {
    g_owner = getpid();
    g_prefixes = new std::vector<std::string>;
    std::atexit(remove_own_sections);
  }
  g_prefixes->push_back(prefix);
  return true;
}

}  // namespace testsupport
