// 4070 started where its display cannot be reached: DISPLAY naming no
// server, or an Xvfb server of the test's own killed at some moment of
// the start (0 to 700 ms after 4070 began). It never runs on unseen: it
// ends with exit code 1 and says why on its standard error.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_ending.h"
#include "tests/support/xvfb.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testsupport::monotonic_ms;

// However busy the machine, a program that has not ended in this time
// runs on for good.
constexpr long kLimitMs = 60000;

// A machine of the test's own: a data folder with the sample PALETTE and
// YORBOLEC registered, so that 4070 starts as a dealer's does.
class Machine {
 public:
  Machine() {
    char tmpl[] = "/tmp/n4070XXXXXX";
    m_root = ::mkdtemp(tmpl);
    fs::path data = m_root / "drives" / "C" / "R77140" / "DATA";
    fs::create_directories(data);
    fs::copy_file(YORB_SAMPLE_PALETTE, data / "PALETTE");
    fs::path settings = m_root / "settings.conf";
    std::ofstream(settings) << "DriveRoot=" << (m_root / "drives").string() << "\nDrives=C:fixed\n"
                            << "RegistryFile=" << (m_root / "REGISTRY.DAT").string() << "\nComputerName=T01\n";
    m_settings = "R77140_SETTINGS=" + settings.string();
    int status = -1;
    pid_t reg = spawn(YORB_REGISTER_TOOL, "", -1);
    m_ready = reg > 0 && ::waitpid(reg, &status, 0) == reg && status == 0;
  }
  ~Machine() { fs::remove_all(m_root); }
  bool ready() const { return m_ready; }
  // The program with this machine's settings on `display`; its standard
  // error to `err_fd` (-1: inherited).
  pid_t spawn(const char* program, const std::string& display, int err_fd) const {
    std::vector<std::string> env = {m_settings, "DISPLAY=" + display};
    for (char** e = environ; *e; ++e) {
      std::string kv = *e;
      if (kv.rfind("R77140_SETTINGS=", 0) != 0 && kv.rfind("DISPLAY=", 0) != 0) env.push_back(kv);
    }
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (err_fd >= 0) posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
  }

 private:
  fs::path m_root;
  std::string m_settings;
  bool m_ready = false;
};

TEST(NoDisplay4070, EndsWithExitOneAndSaysWhy) {
  Machine machine;
  ASSERT_TRUE(machine.ready()) << "YORBOLEC was not registered";
  const std::string nobody = ":64998";
  ASSERT_EQ(XOpenDisplay(nobody.c_str()), nullptr) << "a server answers on " << nobody;
  const long kill_after_ms[] = {-1, 0, 100, 200, 300, 500, 700};
  for (long after : kill_after_ms) {
    const std::string row = after < 0 ? "no server" : "killed " + std::to_string(after) + " ms after the start";
    SCOPED_TRACE(row);
    std::unique_ptr<testsupport::Xvfb> server;
    std::string display = nobody;
    if (after >= 0) {
      server = std::make_unique<testsupport::Xvfb>("1024x768x24");
      ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
      display = server->display();
    }
    int err[2];
    ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
    const long started = monotonic_ms();
    pid_t pid = machine.spawn(YORB_4070, display, err[1]);
    ::close(err[1]);
    ASSERT_GT(pid, 0);
    if (server) {
      // The moment of the kill is the row's own, not a wait for anything.
      while (monotonic_ms() - started < after) ::usleep(1000);
      server->kill();
    }
    testsupport::Ending e = testsupport::wait_for_end(pid, err[0], kLimitMs);
    ::close(err[0]);
    const long took = monotonic_ms() - started;
    ASSERT_TRUE(e.ended) << "4070 still ran " << took << " ms after its start; it said: " << e.said;
    ASSERT_TRUE(WIFEXITED(e.status)) << "ended by signal " << (WIFSIGNALED(e.status) ? WTERMSIG(e.status) : 0);
    EXPECT_EQ(WEXITSTATUS(e.status), 1) << e.said;
    // One line, naming the X server.
    EXPECT_EQ(e.said.find('\n'), e.said.size() - 1) << e.said;
    EXPECT_NE(e.said.find("X server"), std::string::npos) << e.said;
    std::printf("[ 4070 without display ] %-32s ended %ld ms after its start: %s", row.c_str(), took, e.said.c_str());
  }
}

}  // namespace
