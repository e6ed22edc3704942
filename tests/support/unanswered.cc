// A fatal path run with nobody to answer (see unanswered.h).
#include "tests/support/unanswered.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <cstdlib>
#include <algorithm>
#include <memory>

#include "platform/win/message_box.h"

namespace testsupport {
namespace {

// The child ends on purpose, holding what the parent allocated: it leaves
// with its status before a leak checker's report at exit adds to its output.
void leave_with(int status, void*) {
  std::fflush(nullptr);
  _exit(status);
}

long long monotonic_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

}  // namespace

Unanswered run_unanswered(const std::function<void()>& body, int seconds, std::size_t cap) {
  Unanswered out;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return out;
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    dup2(pipe_fds[1], STDOUT_FILENO);
    dup2(pipe_fds[1], STDERR_FILENO);
    close(pipe_fds[1]);
    close(STDIN_FILENO);
    platform::win::set_answer_source(std::make_shared<platform::win::TerminalAnswers>());
    on_exit(leave_with, nullptr);
    body();
    std::fflush(nullptr);
    _exit(99);
  }
  close(pipe_fds[1]);
  const long long deadline = monotonic_ms() + seconds * 1000LL;
  bool killed = false;
  char buf[65536];
  for (;;) {
    const long long left = deadline - monotonic_ms();
    if (left <= 0 || out.bytes >= cap) {
      kill(child, SIGKILL);
      killed = true;
      break;
    }
    pollfd p{pipe_fds[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    ssize_t n = read(pipe_fds[0], buf, sizeof buf);
    if (n <= 0) break;
    if (out.head.size() < 4096) out.head.append(buf, std::min<std::size_t>(n, 4096 - out.head.size()));
    out.bytes += static_cast<std::size_t>(n);
  }
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!killed && WIFEXITED(status)) out.exit_code = WEXITSTATUS(status);
  return out;
}

}  // namespace testsupport
