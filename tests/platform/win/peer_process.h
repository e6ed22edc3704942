// Starts win_peer, another program of the session, for a cross-process
// window test, and makes sure it ends with the test.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/proc/clock.h"
#include "platform/win/types.h"
#include "platform/win/window.h"

#ifndef WIN_PEER_PATH
#error "WIN_PEER_PATH names the win_peer program"
#endif

namespace peer {

inline uint64_t real_ms() { return platform::proc::SystemClock().monotonic_ms(); }

// How long a test waits for the other program to get somewhere (start,
// answer, end). Generous: on a busy machine a start alone can take seconds;
// a working program never costs the whole limit.
inline constexpr int kPatienceMs = 30000;
// How late a thread whose wait ended may get to run on a busy machine: the
// slack a test that times a time-out allows above it.
inline constexpr uint64_t kLateMs = 3000;

class PeerProcess {
 public:
  // mode: "pump", "hidden" or "deaf" (see win_peer.cc). Waits until it says
  // its window is made and that window is in the desktop table; window()
  // stays 0 and failure() says why when it is not within kPatienceMs.
  PeerProcess(const char* mode, const std::string& title, HWND caller) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
      m_failure = "no pipe for win_peer";
      return;
    }
    const std::string caller_text = std::to_string(caller);
    const char* args[] = {WIN_PEER_PATH, mode, title.c_str(), caller_text.c_str(), nullptr};
    m_pid = fork();
    if (m_pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      execv(args[0], const_cast<char**>(args));
      _exit(127);
    }
    close(out[1]);
    const uint64_t until = real_ms() + kPatienceMs;
    HWND announced = read_ready(out[0], until);
    close(out[0]);
    if (!announced) return;
    // Made before it is announced; checked all the same, as the tests read
    // it from the table.
    while (!platform::win::is_window(announced)) {
      if (real_ms() >= until) {
        m_failure = "win_peer announced window " + std::to_string(announced) + " but it is not in the desktop table";
        return;
      }
      poll(nullptr, 0, 5);
    }
    m_window = announced;
  }
  ~PeerProcess() {
    if (m_pid <= 0 || m_reaped) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  HWND window() const { return m_window; }
  const std::string& failure() const { return m_failure; }
  pid_t pid() const { return m_pid; }
  void kill_now() { kill(m_pid, SIGKILL); }
  // Waits up to `ms` for it to end; its exit status, or -1.
  int reap(int ms = kPatienceMs) {
    for (uint64_t until = real_ms() + ms;;) {
      int status = 0;
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (real_ms() >= until) return -1;
      poll(nullptr, 0, 2);
    }
  }

 private:
  // The handle in its "ready <handle>" line, or 0 with m_failure set.
  HWND read_ready(int fd, uint64_t until) {
    std::string line;
    while (line.find('\n') == std::string::npos) {
      uint64_t now = real_ms();
      if (now >= until) {
        m_failure = "win_peer said no ready line within " + std::to_string(kPatienceMs) + " ms";
        return 0;
      }
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(until - now)) < 0 && errno != EINTR) {
        m_failure = "poll on win_peer's output failed";
        return 0;
      }
      if (!p.revents) continue;
      char buf[64];
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) {
        m_failure = "win_peer ended without a ready line (exit status " + std::to_string(reap(kPatienceMs)) + ")";
        return 0;
      }
      line.append(buf, static_cast<size_t>(n));
    }
    if (line.compare(0, 6, "ready ") != 0) {
      m_failure = "win_peer said \"" + line.substr(0, line.find('\n')) + "\" instead of ready";
      return 0;
    }
    return static_cast<HWND>(std::strtoul(line.c_str() + 6, nullptr, 10));
  }

  pid_t m_pid = -1;
  HWND m_window = 0;
  bool m_reaped = false;
  std::string m_failure;
};

}  // namespace peer
