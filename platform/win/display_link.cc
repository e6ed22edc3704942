// The display front end's hooks.
#include "platform/win/display_link.h"

#include <atomic>
#include <mutex>

namespace platform::win {

namespace {
// Holds two replaceable callbacks behind one mutex, and a counter of window activity. The runners
// copy a callback under the lock and call it after unlocking, so a hook may install another one
// without deadlock.
std::atomic<uint64_t> activity{0};
std::mutex idle_mutex;
std::function<void()>& idle_hook() {
  static std::function<void()> hook;
  return hook;
}
std::function<void()>& beep_hook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

void set_display_beep(std::function<void()> beep) {
  std::lock_guard lock(idle_mutex);
  beep_hook() = std::move(beep);
}

void set_display_idle(std::function<void()> idle) {
  std::lock_guard lock(idle_mutex);
  idle_hook() = std::move(idle);
}

// Relaxed order is enough for noticing a change, but the counter does not publish any other data
// between threads.
uint64_t window_activity() { return activity.load(std::memory_order_relaxed); }

void detail::note_window_activity() { activity.fetch_add(1, std::memory_order_relaxed); }

void detail::run_display_idle() {
  std::function<void()> hook;
  {
    std::lock_guard lock(idle_mutex);
    hook = idle_hook();
  }
  if (hook) hook();
}

void detail::run_display_beep() {
  std::function<void()> hook;
  {
    std::lock_guard lock(idle_mutex);
    hook = beep_hook();
  }
  if (hook) hook();
}

}  // namespace platform::win
