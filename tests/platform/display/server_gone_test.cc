// The X server going away under a program that shows a window: the
// program ends with exit code 1 and one line on standard error that says
// so (a child process, on an Xvfb server the test starts and kills).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/display/x11_display.h"
#include "platform/display/x11_input_method.h"
#include "platform/display/x11_side_connection.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"
#include "tests/platform/display/input_method_fixture.h"
#include "tests/support/child_ending.h"
#include "tests/support/display_pump.h"
#include "tests/support/x_windows.h"
#include "tests/support/xvfb.h"

namespace {

namespace win = platform::win;
using testsupport::Ending;
using testsupport::wait_for_end;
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

// Ended with exit code 1 and one line on standard error naming the X server.
::testing::AssertionResult ended_saying_so(const Ending& e) {
  if (!e.ended)
    return ::testing::AssertionFailure() << "still running after " << e.after_ms << " ms; it said: " << e.said;
  if (!WIFEXITED(e.status))
    return ::testing::AssertionFailure() << "ended by signal " << (WIFSIGNALED(e.status) ? WTERMSIG(e.status) : 0);
  if (WEXITSTATUS(e.status) != 1)
    return ::testing::AssertionFailure() << "exit code " << WEXITSTATUS(e.status) << "; it said: " << e.said;
  if (e.said.empty() || e.said.find('\n') != e.said.size() - 1 || e.said.find("X server") == std::string::npos)
    return ::testing::AssertionFailure() << "not one line naming the X server: [" << e.said << "]";
  return ::testing::AssertionSuccess();
}

void server_gone_round(bool busy_helpers) {
  testsupport::Xvfb server("640x480x24");
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  int err[2];
  ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
  std::fflush(stdout);  // the child's end flushes what it inherited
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
  Ending e = wait_for_end(child, err[0], 2 * kLimitMs);
  ::close(err[0]);
  EXPECT_TRUE(ended_saying_so(e));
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

// A display named that cannot be reached at the start (no server there),
// or a server that goes away at some moment of the start (killed 0 to
// 700 ms after the program began): the program never runs on unseen,
// but ends with exit code 1 and a line that says so.
TEST(X11ServerGone, AProgramThatCannotReachItsDisplayAtStartEndsSayingSo) {
  // A display number nothing serves (checked: nobody answers there).
  const std::string nobody = ":64999";
  platform::display::prepare_xlib();
  ASSERT_EQ(XOpenDisplay(nobody.c_str()), nullptr) << "a server answers on " << nobody;
  const long kill_after_ms[] = {-1, 0, 50, 100, 200, 350, 500, 700};
  for (long after : kill_after_ms) {
    SCOPED_TRACE(after < 0 ? std::string("no server") : "killed " + std::to_string(after) + " ms after the start");
    std::unique_ptr<testsupport::Xvfb> server;
    std::string display = nobody;
    if (after >= 0) {
      server = std::make_unique<testsupport::Xvfb>("640x480x24");
      ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
      display = server->display();
    }
    int err[2];
    ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
    std::fflush(stdout);  // the child's end flushes what it inherited
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) show_a_window_and_wait(display, err[1], false);
    ::close(err[1]);
    const long started = monotonic_ms();
    if (server) {
      // The moment of the kill is the row's own, not a wait for anything.
      while (monotonic_ms() - started < after) ::usleep(1000);
      server->kill();
    }
    Ending e = wait_for_end(child, err[0], 2 * kLimitMs);
    ::close(err[0]);
    EXPECT_TRUE(ended_saying_so(e));
    std::printf("[ no display ] %-40s ended %ld ms after the start: %s", 
                after < 0 ? "no server" : ("killed after " + std::to_string(after) + " ms").c_str(),
                monotonic_ms() - started, e.said.c_str());
  }
}

// After the input method server was restarted (killed, and a new one
// taken up), the X server's loss still writes its one line: the helper
// connections of both servers' watchers leave the end to the program's own.
TEST(X11ServerGone, AfterAnInputMethodRestartTheLossWritesOneLine) {
  testsupport::Xvfb server("640x480x24");
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  const std::string display = server.display();
  testsupport::UimHome home;
  ASSERT_FALSE(home.path().empty());
  std::unique_ptr<testsupport::XClient> im;
  {
    testsupport::XWindows screen(display);
    ASSERT_TRUE(screen.connected());
    im = testsupport::start_uim_server(display, screen, home);
  }
  ASSERT_TRUE(im) << "uim-xim did not start";
  int err[2], said[2];
  ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(said, O_CLOEXEC), 0);
  std::fflush(stdout);  // the child's end flushes what it inherited
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Tells the test each time a server was taken up, and waits for good.
    ::dup2(err[1], 2);
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("XMODIFIERS", "@im=uim", 1);
    ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
    win::create_window({.class_name = "GoneTest", .text = "gone", .style = win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE,
                        .proc = win::def_window_proc, .x = 10, .y = 10, .cx = 200, .cy = 100});
    for (int taken = 1; taken <= 2; ++taken) {
      testsupport::pump_for([&] { return platform::display::input_method_servers_taken_up() >= taken; }, 4 * kLimitMs);
      if (::write(said[1], "t", 1) != 1) ::_exit(kStillRunning);
    }
    testsupport::pump_for([] { return false; }, 4 * kLimitMs);
    ::_exit(kStillRunning);
  }
  ::close(err[1]);
  ::close(said[1]);
  auto taken_up = [&] {
    pollfd p{said[0], POLLIN, 0};
    char c = 0;
    return ::poll(&p, 1, static_cast<int>(kLimitMs)) == 1 && ::read(said[0], &c, 1) == 1;
  };
  EXPECT_TRUE(taken_up()) << "the first server was not taken up";
  im->kill();
  {
    // (The server takes a while to see its client gone: the new one
    // starts once the old one's selection is free.)
    testsupport::XWindows screen(display);
    EXPECT_TRUE(testsupport::wait_until([&] { return screen.selection_owner("@server=uim") == 0; }, kLimitMs));
    im = testsupport::start_uim_server(display, screen, home);
  }
  EXPECT_TRUE(im) << "uim-xim did not start again";
  EXPECT_TRUE(taken_up()) << "the new server was not taken up";
  ::close(said[0]);
  server.kill();
  Ending e = wait_for_end(child, err[0], 2 * kLimitMs);
  ::close(err[0]);
  EXPECT_TRUE(ended_saying_so(e));
}

}  // namespace
