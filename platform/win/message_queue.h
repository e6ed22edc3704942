// One message queue per thread: post, send (window.h), peek, get, translate,
// dispatch, the quit message, and waiting for input without spinning.
//
// Order in which a queue hands messages out: messages sent from other threads
// are run first (inside peek and the waits); then posted messages and input
// in arrival order; then WM_QUIT once posted; then WM_PAINT for windows that
// need painting; then WM_TIMER of due timers.
#pragma once
#include <functional>
#include <span>
#include <string>

#include "platform/win/types.h"

namespace platform::win {

struct MSG {
  HWND hwnd = 0;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt{};
};

inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr UINT PM_NOYIELD = 0x0002;
inline constexpr DWORD INFINITE = 0xFFFFFFFF;
// A window filter that takes only messages posted to the thread (hwnd 0).
inline constexpr HWND HWND_THREAD_ONLY = 0xFFFFFFFF;

// Posts to the queue of the window's thread (hwnd 0: the calling thread's,
// as a thread message). False for a handle that is no window.
bool post_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// The next get or peek of the calling thread returns WM_QUIT with `code`.
void post_quit_message(int code);

// Takes (PM_REMOVE) or looks at (PM_NOREMOVE) the next message for `filter`
// (0: any; a window: it and its children) whose number lies in min..max
// (both 0: any). WM_QUIT is returned whatever the filter.
bool peek_message(MSG* msg, HWND filter = 0, UINT min = 0, UINT max = 0, UINT flags = PM_REMOVE);
// Waits for and takes the next message; false when it is WM_QUIT.
bool get_message(MSG* msg, HWND filter = 0, UINT min = 0, UINT max = 0);
// Posts the character message of a key-down, to be taken next. True when
// the key makes a character.
bool translate_message(const MSG& msg);
// Runs the message's window procedure (or its timer callback).
LRESULT dispatch_message(const MSG& msg);

// True when a peek would return something now.
bool has_input();

enum class WaitResult { Input, Timeout, Descriptor };
// Blocks until the queue has input, the time-out (ms on the current clock)
// has passed or one of `fds` is readable (its number in *ready_fd). Never
// spins. Under a test driver (test_driver.h) a wait that would block feeds
// the next scripted event instead, and fails the test when none is left.
// Under a virtual clock with no driver, the clock jumps to the next deadline.
// May return Input with nothing queued (after a fed event): callers loop.
WaitResult wait_for_input(DWORD timeout_ms = INFINITE, std::span<const int> fds = {},
                          int* ready_fd = nullptr);

// Pump-all: takes, translates and dispatches every waiting message until the
// queue is empty; does not wait. Returns false when it took WM_QUIT (which
// it does not post again).
bool pump_messages();
// One step of a message loop: waits for input (as wait_for_input), then
// takes, translates and dispatches one message. False on WM_QUIT or time-out.
bool pump_one(DWORD timeout_ms = INFINITE);
// Pumps until `done()` holds, waiting for input in between. WM_QUIT ends the
// pump and is posted again for the outer loop; returns false then.
bool pump_until(const std::function<bool()>& done);

// A descriptor whose readiness a waiting loop should act on (a terminal, a
// display connection): `on_ready` runs on this thread inside the wait.
int add_input_watch(int fd, std::function<void()> on_ready);
void remove_input_watch(int watch);

// Names a modal loop while it runs, for the test driver's failure report.
class LoopScope {
 public:
  explicit LoopScope(std::string name);
  ~LoopScope();
  LoopScope(const LoopScope&) = delete;
  LoopScope& operator=(const LoopScope&) = delete;
};

}  // namespace platform::win
