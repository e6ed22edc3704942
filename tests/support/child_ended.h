// Waiting for a child process of this one to end without reaping it, so
// that a test can look at what its end left behind while its process id is
// still taken (a zombie).
#pragma once
#include <poll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace testsupport {

// Whether child `pid` has ended (and is left unreaped).
inline bool child_ended(pid_t pid) {
  siginfo_t info{};
  errno = 0;
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Waits up to `ms` for child `pid` to end; leaves it unreaped. False when
// it still runs then, or is no unreaped child of this process.
inline bool wait_child_ended(pid_t pid, int ms = 30000) {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  auto spent_ms = [&] {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
  };
  // A process descriptor is readable once the process has ended.
  long fd = -1;
#ifdef SYS_pidfd_open
  fd = ::syscall(SYS_pidfd_open, pid, 0);
#endif
  while (!child_ended(pid)) {
    if (errno == ECHILD) break;
    long left = ms - spent_ms();
    if (left <= 0) break;
    if (fd >= 0) {
      pollfd p{static_cast<int>(fd), POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) break;
    } else {
      ::poll(nullptr, 0, 2);
    }
  }
  if (fd >= 0) ::close(static_cast<int>(fd));
  return child_ended(pid);
}

}  // namespace testsupport
