// A forked child process for the record manager's tests, with a pipe each
// way for telling the parent where it is.
#pragma once
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

namespace btrtest {

// A forked child running `body` with a pipe each way; its exit code is the
// body's result.
class Child {
 public:
  explicit Child(std::function<int(Child&)> body) {
    int down[2], up[2];
    EXPECT_EQ(pipe(down), 0);
    EXPECT_EQ(pipe(up), 0);
    m_pid = fork();
    if (m_pid == 0) {
      ::close(down[1]);
      ::close(up[0]);
      m_in = down[0];
      m_out = up[1];
      _exit(body(*this));
    }
    ::close(down[0]);
    ::close(up[1]);
    m_out = down[1];
    m_in = up[0];
  }
  ~Child() {
    if (m_pid > 0 && !m_reaped) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
    ::close(m_in);
    ::close(m_out);
  }
  void send(char c) { ASSERT_EQ(write(m_out, &c, 1), 1); }
  char receive() {
    char c = 0;
    return read(m_in, &c, 1) == 1 ? c : '\0';
  }
  // Whether the child has told `c` by now, without waiting for it.
  bool said_already(char c) {
    pollfd p{m_in, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && receive() == c;
  }
  // What the other side has said by now, '\0' when nothing.
  char said_now() {
    pollfd p{m_in, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 ? receive() : '\0';
  }
  pid_t pid() const { return m_pid; }
  int wait() {
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_reaped = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }
  void kill9() {
    kill(m_pid, SIGKILL);
    wait();
  }
  // In the child.
  void tell(char c) { (void)!write(m_out, &c, 1); }
  char hear() { return receive(); }

 private:
  pid_t m_pid = -1;
  int m_in = -1;
  int m_out = -1;
  bool m_reaped = false;
};

}  // namespace btrtest
