// What a child process says on a pipe until it ends, and how it ends:
// for tests that start a program and judge its end by its exit and words.
#pragma once
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/xvfb.h"

namespace testsupport {

struct Ending {
  bool ended = false;
  int status = -1;
  std::string said;
  long after_ms = 0;  // from the start of the wait to the end
};

// Reads `err_fd` until it closes and reaps `child`, within `limit_ms` in
// all; a child that has not ended by then is killed (ended false).
inline Ending wait_for_end(pid_t child, int err_fd, long limit_ms) {
  Ending e;
  const long start = monotonic_ms(), end = start + limit_ms;
  for (;;) {
    long left = end - monotonic_ms();
    pollfd p{err_fd, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buf[256];
    ssize_t n = ::read(err_fd, buf, sizeof buf);
    if (n <= 0) break;
    e.said.append(buf, static_cast<size_t>(n));
  }
  pid_t reaped = 0;
  while ((reaped = ::waitpid(child, &e.status, WNOHANG)) == 0 && monotonic_ms() < end) ::usleep(20000);
  e.after_ms = monotonic_ms() - start;
  if (reaped == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &e.status, 0);
  }
  e.ended = reaped == child;
  return e;
}

}  // namespace testsupport
