// Gives every test process an environment of its own: shared sections, and
// so a desktop of windows, under a prefix of its own (tests that run side
// by side never see each other's windows or shared state, nor those of the
// user's own programs), and no settings of the machine (a file in
// /etc/r77140 or one named by the caller's shell would change what the
// tests see; a test sets what it needs). The one setting every process
// reads, the drive root, points into a temporary folder of the process's
// own, removed at its exit: a drive table built from the settings would
// otherwise make var/drives in the working folder. Test binaries link this
// file in by its anchor (see yorb_test); a process started by a test keeps
// what it inherits.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/settings/settings.h"
#include "platform/shm/shared_section.h"
#include "tests/support/private_sections.h"

extern "C" {
// Referenced by the link of every test binary so that this file is kept.
extern const int yorb_test_own_environment;
const int yorb_test_own_environment = 1;
}

namespace {

// A library that maps a section while it loads (YORB32 does) has done so
// before this file's initialiser ran: under the names every program of the
// user shares, with the settings the process was started with.
bool shared_sections_mapped() {
  const std::string stem = "/dev/shm" + platform::shm::section_path("");
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find(stem) != std::string::npos) return true;
  return false;
}

// Whether this process set the prefix (it ends in its own id), not the test
// that started it.
bool set_here(const std::string& prefix) {
  const std::string id = "-" + std::to_string(getpid());
  return prefix.size() > id.size() && prefix.compare(prefix.size() - id.size(), id.size(), id) == 0;
}

// The folder of the process's own settings and drives; removed at exit by
// the process that made it (not by a forked child).
std::string* g_own_folder = nullptr;
pid_t g_own_folder_maker = 0;

void remove_own_folder() {
  if (g_own_folder && getpid() == g_own_folder_maker) {
    std::error_code ec;
    std::filesystem::remove_all(*g_own_folder, ec);
  }
}

// A settings file that names only the drive root, in a new folder; without
// one (no temporary folder) the process reads no settings at all.
void use_own_settings() {
  std::error_code ec;
  std::string folder = (std::filesystem::temp_directory_path(ec) / "yorb-test-XXXXXX").string();
  if (ec || !mkdtemp(folder.data())) return;
  const std::string file = folder + "/settings.conf";
  std::ofstream(file) << "DriveRoot=" << folder << "/drives\n";
  g_own_folder = new std::string(folder);
  g_own_folder_maker = getpid();
  std::atexit(remove_own_folder);
  setenv("R77140_SETTINGS", file.c_str(), 1);
  platform::settings::reload();
}

__attribute__((constructor)) void own_environment(int, char** argv, char**) {
  const char* found = std::getenv("R77140_SHM_PREFIX");
  const std::string prefix = found ? found : "";
  if (found && !set_here(prefix)) return;  // started by a test: keeps what it inherits
  // /dev/null reads as an empty file.
  setenv("R77140_SETTINGS", "/dev/null", 1);
  platform::settings::reload();
  if (found && prefix != "t-" + std::to_string(getpid())) {  // a test's own sections, set up already
    use_own_settings();
    return;
  }
  const bool start_again = !found && shared_sections_mapped();
  testsupport::use_private_sections("t");
  // The same process (same id) once more, its libraries loaded with all of
  // it; that one makes its own settings.
  if (start_again) execv("/proc/self/exe", argv);
  use_own_settings();
}

}  // namespace
