/*
 * Runs real child programs through yp::execute and YorbExecute and checks the wait, the exit code
 * and the fault boxes. Each test works in a scratch folder named after the process id. Window
 * procedures count the messages that get through while a program runs, and ScriptedBoxes answers
 * the message boxes and records them in the order shown.
 */
#include "common/util/process/execute.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/util/runtime/last_error.h"
#include "platform/win/message_box.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/reset.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "tests/support/scripted_boxes.h"

namespace fs = std::filesystem;
namespace pw = platform::win;
namespace yp = yorb::process;

namespace {

class ExecuteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("yorb-exec-" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
  }
  void TearDown() override {
    // The Cancel test arms 1000 faults and uses only a few; the rest must go here, or the next
    // wait in this process would meet them.
    yp::fail_exit_code_queries(0);
    pw::reset_window_system();
    fs::remove_all(m_dir);
  }
  fs::path m_dir;
};

TEST_F(ExecuteTest, WaitsForTheExitCodeWhileTimersFire) {
  // The program ends (with 7) only once the fifth tick has made the mark;
  // without it, it gives up after a minute with 9.
  const fs::path mark = m_dir / "mark";
  int ticks = 0;
  HWND w = pw::create_window({.class_name = "Frame", .proc = [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                // The && keeps other messages from raising the counter. Five ticks
                                // of 20 ms put the mark there after about 100 ms.
                                if (m == pw::WM_TIMER && ++ticks == 5) std::ofstream(mark).put('\n');
                                return pw::def_window_proc(h, m, wp, lp);
                              }});
  pw::set_timer(w, 1, 20);
  // The inner quotes keep the whole script one argument of -c, since the line is split into
  // arguments without a shell.
  auto r = yp::execute(("/bin/sh -c \"i=0; while [ ! -e " + mark.string() +
                        " ] && [ $i -lt 6000 ]; do sleep 0.01; i=$((i+1)); done; [ -e " + mark.string() +
                        " ] && exit 7; exit 9\"")
                           .c_str(),
                       1, 1);
  EXPECT_TRUE(r.started);
  ASSERT_TRUE(r.exit_code);
  EXPECT_EQ(*r.exit_code, 7u) << "the timers did not fire while it waited";
  EXPECT_GE(ticks, 5);
}

TEST_F(ExecuteTest, AProgramThatCannotBeStartedIsReported) {
  testsupport::ScriptedBoxes boxes({pw::IDOK, pw::IDOK});
  EXPECT_EQ(YorbExecute("no-such-program-here arg", 1, 1), FALSE);
  EXPECT_EQ(yorb::runtime::last_error(), 2u);
  EXPECT_EQ(YorbExecute("", 1, 1), FALSE);  // names no program
  ASSERT_EQ(boxes.shown().size(), 2u);
  for (const auto& b : boxes.shown()) {
    EXPECT_EQ(b.text, "CreateProcess() Fault\nGetLastError=2");
    EXPECT_EQ(b.caption, "Yorb32.DLL [YorbExecute()]");
  }
}

TEST_F(ExecuteTest, TheLineIsAnArgumentListThatNoShellSees) {
  const fs::path marker = m_dir / "marker";
  // echo gets "hi;", "touch" and the path as plain words and ends with 0. A shell would have run
  // touch and made the marker.
  auto r = yp::execute(("/bin/echo hi; touch " + marker.string()).c_str(), 1, 1);
  ASSERT_TRUE(r.exit_code);
  EXPECT_EQ(*r.exit_code, 0u);
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(ExecuteTest, AQuotedProgramPathMayHoldBlanks) {
  const fs::path folder = m_dir / "Program Files";
  fs::create_directories(folder);
  const fs::path program = folder / "tool";
  // The temporary stream closes at the end of this statement, so the script is complete before it
  // is run. It ends with its first argument as exit code, here 4.
  std::ofstream(program) << "#!/bin/sh\nexit $1\n";
  fs::permissions(program, fs::perms::owner_all);
  auto quoted = yp::execute(("\"" + program.string() + "\" 4").c_str(), 1, 1);
  ASSERT_TRUE(quoted.exit_code);
  EXPECT_EQ(*quoted.exit_code, 4u);
  // Unquoted, the first word is the program: nothing is guessed at.
  testsupport::ScriptedBoxes boxes({pw::IDOK});
  // The first word ends at the blank, at ".../Program", which does not exist; the one scripted
  // answer closes the fault box.
  EXPECT_FALSE(yp::execute((program.string() + " 4").c_str(), 1, 1).started);
}

TEST_F(ExecuteTest, ExitCodeFaultBoxStopsTheWaitOnCancel) {
  // After OK the wait goes on and the next query fails too; Cancel on that second box ends it,
  // with started true but no exit code.
  testsupport::ScriptedBoxes boxes({pw::IDOK, pw::IDCANCEL});
  yp::fail_exit_code_queries(1000);
  auto r = yp::execute("/bin/sleep 0.2", 1, 1);
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(r.exit_code);
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[1].text, "GetExitCodeProcess() fault");
  EXPECT_EQ(boxes.shown()[1].caption, "Yorb32.DLL [YorbExecute]");
}

TEST_F(ExecuteTest, WaitModeTwoLetsTheWaitingMessagesThroughOnce) {
  int seen = 0;
  HWND w = pw::create_window({.class_name = "Frame", .proc = [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                if (m == pw::WM_USER + 1) ++seen;
                                return pw::def_window_proc(h, m, wp, lp);
                              }});
  pw::post_message(w, pw::WM_USER + 1, 0, 0);
  EXPECT_EQ(YorbExecute("/bin/sleep 0.1", 1, 2), TRUE);
  EXPECT_EQ(seen, 1);
  pw::post_message(w, pw::WM_USER + 1, 0, 0);
  // Mode 0 does not pump, so the second message is not dispatched and the count stays at 1.
  EXPECT_EQ(YorbExecute("/bin/sleep 0.1", 1, 0), TRUE);  // no wait at all
  EXPECT_EQ(seen, 1);
}

}  // namespace
