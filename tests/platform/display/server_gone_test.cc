// The X server going away under a program that shows a window: the
// program ends with exit code 1 and one line on standard error that says
// so (a child process, on an Xvfb server the test starts and kills).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "platform/display/x11_side_connection.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"
#include "tests/support/display_pump.h"
#include "tests/support/x_windows.h"
#include "tests/support/xvfb.h"

namespace {

namespace win = platform::win;
using testsupport::monotonic_ms;

constexpr long kLimitMs = testsupport::kDisplayLimitMs;
// What the child ends with when the loss went unnoticed.
constexpr int kStillRunning = 3;

// The child: a window on the display, then waiting for input for good;
// with `busy_helpers`, a helper thread opens and closes connections of its
// own all the while (as the input method's watcher does when a server
// comes or goes), so that the end meets one half-open.
[[noreturn]] void show_a_window_and_wait(const std::string& display, int err_fd, bool busy_helpers) {
  ::dup2(err_fd, 2);
  ::setenv("DISPLAY", display.c_str(), 1);
  if (busy_helpers)
    std::thread([display] {
      for (;;)
        if (Display* d = platform::display::open_side_connection(display.c_str(), nullptr))
          platform::display::close_side_connection(d);
    }).detach();
  win::create_window({.class_name = "GoneTest", .text = "gone", .style = win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE,
                      .proc = win::def_window_proc, .x = 10, .y = 10, .cx = 200, .cy = 100});
  testsupport::pump_for([] { return false; }, 4 * kLimitMs);
  ::_exit(kStillRunning);
}

void server_gone_round(bool busy_helpers) {
  testsupport::Xvfb server("640x480x24");
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  int err[2];
  ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) show_a_window_and_wait(server.display(), err[1], busy_helpers);
  ::close(err[1]);
  {
    // (This test's own connection goes before the server does.)
    testsupport::XWindows screen(server.display());
    ASSERT_TRUE(screen.connected());
    ASSERT_TRUE(testsupport::wait_until([&] { return screen.find("gone") != 0; }, kLimitMs))
        << "the child's window did not come; " << screen.titles();
  }
  server.kill();

  // Its standard error up to its end, then its exit status.
  std::string said;
  const long end = monotonic_ms() + 2 * kLimitMs;
  for (;;) {
    long left = end - monotonic_ms();
    pollfd p{err[0], POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buf[256];
    ssize_t n = ::read(err[0], buf, sizeof buf);
    if (n <= 0) break;
    said.append(buf, static_cast<size_t>(n));
  }
  ::close(err[0]);
  int status = -1;
  pid_t reaped = 0;
  while ((reaped = ::waitpid(child, &status, WNOHANG)) == 0 && monotonic_ms() < end) ::usleep(20000);
  if (reaped == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "the program did not end when the X server went away; it said: " << said;
  }
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 1) << "it said: " << said;
  // One line, and it names the X server.
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
  EXPECT_NE(said.find("X server"), std::string::npos) << said;
}

TEST(X11ServerGone, TheProgramEndsWithExitOneAndALineOnStandardError) { server_gone_round(false); }

// Ending while a helper thread is inside Xlib opening a connection: the
// end must not free Xlib's locks under it (a crash 1 run in 40 before).
// Still open: under load several threads can meet the loss at once and
// reach exit() through Xlib's default exit handler; a core shows them
// racing in the C library's exit handlers. Kept out of the suite's runs
// until that end is made single (run it with
// --gtest_also_run_disabled_tests under load to see it).
TEST(X11ServerGone, HelpersOpeningConnectionsDoNotCrashTheEnd) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    server_gone_round(true);
    if (HasFailure()) return;
  }
}

}  // namespace
