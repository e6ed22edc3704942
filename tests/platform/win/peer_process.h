// Starts win_peer, another program of the session, for a cross-process
// window test, and makes sure it ends with the test.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/proc/clock.h"
#include "platform/win/types.h"

#ifndef WIN_PEER_PATH
#error "WIN_PEER_PATH names the win_peer program"
#endif

namespace peer {

inline uint64_t real_ms() { return platform::proc::SystemClock().monotonic_ms(); }

// However busy the machine, what the other program has not done in this
// time it will not do; a wait ends as soon as it has.
inline constexpr int kPatienceMs = 30000;

class PeerProcess {
 public:
  // mode: "pump", "hidden" or "deaf" (see win_peer.cc). Waits for its
  // window (kPatienceMs at most).
  PeerProcess(const char* mode, const std::string& title, HWND caller) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    const std::string caller_text = std::to_string(caller);
    const char* args[] = {WIN_PEER_PATH, mode, title.c_str(), caller_text.c_str(), nullptr};
    m_pid = fork();
    if (m_pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      execv(args[0], const_cast<char**>(args));
      _exit(127);
    }
    close(out[1]);
    m_window = read_ready(out[0]);
    close(out[0]);
  }
  ~PeerProcess() {
    if (m_pid <= 0 || m_reaped) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  HWND window() const { return m_window; }
  pid_t pid() const { return m_pid; }
  void kill_now() { kill(m_pid, SIGKILL); }
  // Waits up to `ms` for it to end; its exit status, or -1.
  int reap(int ms) {
    for (uint64_t until = real_ms() + ms;;) {
      int status = 0;
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (real_ms() >= until) return -1;
      usleep(2000);
    }
  }

 private:
  static HWND read_ready(int fd) {
    std::string line;
    for (uint64_t until = real_ms() + kPatienceMs; line.find('\n') == std::string::npos;) {
      uint64_t now = real_ms();
      if (now >= until) return 0;
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(until - now)) <= 0) return 0;
      char buf[64];
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) return 0;
      line.append(buf, static_cast<size_t>(n));
    }
    if (line.compare(0, 6, "ready ") != 0) return 0;
    return static_cast<HWND>(std::strtoul(line.c_str() + 6, nullptr, 10));
  }

  pid_t m_pid = -1;
  HWND m_window = 0;
  bool m_reaped = false;
};

}  // namespace peer
