// Every platform call that fails leaves the last error, so that the
// caller's report (LastErrorMsg) can tell what failed.
#include "platform/proc/last_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/fs/paths.h"
#include "platform/gdi/objects.h"
#include "platform/proc/spawn.h"
#include "platform/profile/profile.h"
#include "platform/win/clipboard.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "platform/win/window_class.h"
#include "tests/platform/win/win_test_support.h"

namespace pw = platform::win;

namespace {

class LastErrorTest : public wintest::WinTest {};

// Each case makes one call fail on purpose, and its lambda returns true when the return value
// reported the failure. The loop then checks the code left behind, so a missed failure and a wrong
// code both show up under the case's name.
TEST_F(LastErrorTest, EachFailedCallTellsWhatFailed) {
  // A live window, so that in the cases that use it for a bad index or an unknown timer id, that
  // argument is the only thing wrong.
  HWND w = pw::create_window({.class_name = "Frame"});
  struct Case {
    const char* call;
    std::function<bool()> fails;  // true when the call reported failure
    DWORD code;
  } cases[] = {
      {"destroy_window of no window", [] { return !pw::destroy_window(0x7FFF0002); }, platform::ERROR_INVALID_WINDOW_HANDLE},
      {"set_window_text of no window", [] { return !pw::set_window_text(0x7FFF0002, "x"); },
       platform::ERROR_INVALID_WINDOW_HANDLE},
      {"get_window_long with a bad index", [w] { return pw::get_window_long(w, 999) == 0; }, platform::ERROR_INVALID_INDEX},
      {"create_window under no parent",
       [] { return pw::create_window({.class_name = "Child", .parent = 0x7FFF0002}) == 0; },
       platform::ERROR_INVALID_WINDOW_HANDLE},
      {"kill_timer of no timer", [w] { return !pw::kill_timer(w, 77); }, platform::ERROR_INVALID_PARAMETER},
      {"set_timer with no timer left",
       [w] {
         // With a limit of zero even a first timer is refused. The limit goes back before the
         // lambda returns, because it is not tied to this window and would outlast the case.
         pw::set_timer_limit(0);
         bool failed = pw::set_timer(w, 1, 100, nullptr) == 0;
         pw::set_timer_limit(10000);  // the platform's default
         return failed;
       },
       platform::ERROR_NO_SYSTEM_RESOURCES},
      {"unregister_class of no class", [] { return !pw::unregister_class("NoSuchClass"); },
       platform::ERROR_CANNOT_FIND_WND_CLASS},
      {"close_clipboard when not open", [] { return !pw::close_clipboard(); }, platform::ERROR_CLIPBOARD_NOT_OPEN},
      {"open_clipboard held by another thread",
       [w] {
         bool other = false;
         pw::open_clipboard(w);
         // This thread holds the clipboard, so the attempt has to come from a second thread to be
         // refused.
         std::thread([&] { other = pw::open_clipboard(0); }).join();
         bool failed = !other;
         DWORD code = 0;
         // The last error belongs to the thread that made the call, so the code is read inside the
         // thread whose attempt failed.
         std::thread([&] {
           pw::open_clipboard(0);
           code = platform::get_last_error();
         }).join();
         pw::close_clipboard();
         // Comes after close_clipboard, so that closing cannot replace the value the loop is about
         // to read.
         platform::set_last_error(code);  // the other thread's value
         return failed;
       },
       platform::ERROR_ACCESS_DENIED},
      {"delete_object of no object", [] { return !platform::gdi::delete_object(0x7FFF0001); },
       platform::ERROR_INVALID_HANDLE},
      {"to_native of a share without its name", [] { return !platform::fs::to_native("\\\\server"); },
       platform::ERROR_PATH_NOT_FOUND},
      {"write to a profile in no folder",
       [] { return !platform::profile::Profile("/nonexistent-folder/R77140.INI").write("0000", "printer", "x"); },
       platform::ERROR_FILE_NOT_FOUND},
      {"start of no program", [] { return !platform::proc::Process::start({"/nonexistent/program"}); },
       platform::ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // Neighbouring cases can expect the same code, as the first two do; without the reset, a call
    // that set nothing would pass on the code of the case before.
    platform::set_last_error(0);
    EXPECT_TRUE(c.fails()) << c.call;
    EXPECT_EQ(platform::get_last_error(), c.code) << c.call;
  }
}

}  // namespace
