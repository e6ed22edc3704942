#include "tests/support/xvfb.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

namespace testsupport {

Xvfb::Xvfb(const std::string& screen) {
  // Test programs run side by side: each tries displays from a number of
  // its own. A server whose display is taken ends at once (its lock file
  // is made atomically), so a server still running once its socket is
  // there owns that display.
  for (int attempt = 0; attempt < 20 && m_display.empty(); ++attempt) {
    int number = 100 + static_cast<int>((::getpid() * 7 + attempt) % 800);
    std::string display = ":" + std::to_string(number);
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    if (::access(socket.c_str(), F_OK) == 0) continue;
    const char* argv[] = {"Xvfb", display.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return;
    bool ended = false;
    for (int i = 0; i < 100; ++i) {
      if (::waitpid(pid, nullptr, WNOHANG) == pid) {
        ended = true;
        break;
      }
      if (::access(socket.c_str(), F_OK) == 0) break;
      sleep_ms(50);
    }
    if (ended) continue;
    sleep_ms(100);
    if (::waitpid(pid, nullptr, WNOHANG) == pid) continue;
    if (::access(socket.c_str(), F_OK) != 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
      continue;
    }
    m_pid = pid;
    m_display = display;
  }
}

Xvfb::~Xvfb() {
  if (m_pid > 0) {
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
  }
}

std::string shell_output(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  char buf[4096];
  for (size_t n; p && (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  if (p) ::pclose(p);
  return out;
}

long monotonic_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

void sleep_ms(long ms) { ::usleep(static_cast<useconds_t>(ms * 1000)); }

}  // namespace testsupport
