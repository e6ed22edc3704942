// Internal: the per-thread half of the window system. Each thread that uses
// windows has one queue (posted and cross-thread sent messages, the quit
// flag, a wake-up descriptor) and its own input state (timers, focus,
// activation, capture, key state, the test driver).
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win/message_queue.h"
#include "platform/win/timer.h"

namespace platform::win::detail {

struct ThreadState;

// Where the result of a message sent from another process goes.
class RemoteAnswer {
 public:
  virtual ~RemoteAnswer() = default;
  virtual void answer(LRESULT result) = 0;
};

// A message sent from another thread or process, waiting for this thread
// to run it.
struct SentMessage {
  HWND hwnd = 0;
  UINT msg = 0;
  WPARAM wp = 0;
  LPARAM lp = 0;
  std::shared_ptr<ThreadState> sender;  // null when another process sent it
  bool done = false;                    // guarded by sender->mutex
  LRESULT result = 0;
  std::shared_ptr<RemoteAnswer> remote;  // the other process's answer
  std::function<LRESULT()> action;       // runs instead of the window procedure
};

struct QueuedMessage {
  MSG msg;
  bool input = false;  // came from the keyboard or mouse, not from post_message
  // A key: its window is the one with the focus when it is taken from the
  // queue, so that keys typed while the focus moves reach its new window.
  bool to_focus = false;
  HWND target(HWND focus) const { return to_focus ? focus : msg.hwnd; }
};

struct Timer {
  HWND hwnd = 0;
  UINT_PTR id = 0;
  UINT elapse = 0;
  uint64_t due = 0;
  std::shared_ptr<const TimerProc> proc;
  LPARAM token = 0;  // carried in WM_TIMER's lParam when there is a callback
};

struct InputWatch {
  int fd = -1;
  std::function<void()> on_ready;
};

// Fed by the test driver whenever a loop of this thread would block.
class IdleFeeder {
 public:
  virtual ~IdleFeeder() = default;
  virtual void feed(const std::string& loop) = 0;
};

struct ThreadState {
  ThreadState();
  ~ThreadState();
  ThreadState(const ThreadState&) = delete;
  ThreadState& operator=(const ThreadState&) = delete;

  // Wakes the thread from a wait (posts and sends from other threads).
  void wake();
  void drain_wake();

  std::thread::id id;
  int wake_fd = -1;

  // Shared with other threads, under `mutex`.
  std::mutex mutex;
  std::deque<QueuedMessage> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;
  bool quit = false;
  int quit_code = 0;
  bool alive = true;

  // The thread's own state; other threads never touch it.
  std::map<std::pair<HWND, UINT_PTR>, Timer> timers;
  LPARAM next_token = 1;
  UINT_PTR next_thread_timer = 0x7FF0;
  HWND focus = 0;       // the window that has (or is about to get) the focus
  HWND told_focus = 0;  // the window last sent WM_SETFOCUS and no WM_KILLFOCUS since
  HWND last_lost = 0;
  bool focus_moving = false;
  HWND active = 0;
  HWND capture = 0;
  BYTE keys[256] = {};        // as of the last input message taken
  BYTE async_keys[256] = {};  // as of the last input injected
  IdleFeeder* feeder = nullptr;
  std::vector<HWND> boxes;         // open message boxes, innermost last
  std::vector<std::string> loops;  // running modal loops, innermost last
  std::map<int, InputWatch> watches;
  int next_watch = 1;
};

ThreadState& this_thread();
std::shared_ptr<ThreadState> this_thread_ptr();
// Every thread state still referenced (tests reset them all).
std::vector<std::shared_ptr<ThreadState>> all_threads();
// Clears queues, timers, focus and input state of every thread.
void reset_thread_states();
// Runs the messages other threads and processes have sent to this thread
// (message_queue.cc).
void service_sent(ThreadState& ts);

}  // namespace platform::win::detail
