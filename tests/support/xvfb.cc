#include "tests/support/xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

namespace testsupport {

Xvfb::Xvfb(const std::string& screen) {
  // Xvfb writes the display it took to the pipe.
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  ::fcntl(fds[1], F_SETFD, 0);
  std::string fd = std::to_string(fds[1]);
  const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) == 0) m_pid = pid;
  ::close(fds[1]);
  char buf[32] = {};
  ssize_t n = m_pid > 0 ? ::read(fds[0], buf, sizeof buf - 1) : -1;
  ::close(fds[0]);
  if (n > 0) {
    std::string number(buf, static_cast<size_t>(n));
    m_display = ":" + number.substr(0, number.find('\n'));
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
