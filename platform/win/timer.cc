// Timers kept per thread and turned into WM_TIMER when a queue is read.
#include "platform/win/timer.h"

#include <atomic>
#include <limits>

#include "platform/proc/last_error.h"
#include "platform/win/clock.h"
#include "platform/win/internal.h"
#include "platform/win/messages.h"
#include "platform/win/thread_state.h"
#include "platform/win/window_table.h"

namespace platform::win {
namespace {

// Keeps timers in the calling thread's ThreadState, keyed by window and id, and checks one
// process-wide count against a limit. Nothing runs in the background: a timer becomes a message
// only when take_due_timer() finds it due. run_timer_callback() then matches that message to its
// timer by id and token before calling the callback.
constexpr size_t kDefaultLimit = 10000;
std::atomic<size_t> g_limit{kDefaultLimit};
std::atomic<size_t> g_count{0};

}  // namespace

UINT_PTR set_timer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TimerProc proc) {
  auto& ts = detail::this_thread();
  if (hwnd) {
    auto w = detail::lookup(hwnd);
    if (!w) return 0;
    auto lock = detail::lock_table();
    if (w->thread != detail::this_thread_ptr() || w->destroying) {
      set_last_error(ERROR_ACCESS_DENIED);
      return 0;
    }
  } else if (!ts.timers.count({0, id})) {
    // Without a window, a given id counts only if it names an existing thread timer, which is then
    // restarted; otherwise a fresh id is used.
    id = ts.next_thread_timer++;
  }
  auto key = std::make_pair(hwnd, id);
  bool replacing = ts.timers.count(key) != 0;
  // Restarting an existing timer adds nothing to the count, so it works even at the limit.
  if (!replacing && g_count.load() >= g_limit.load()) {
    set_last_error(ERROR_NO_SYSTEM_RESOURCES);
    return 0;
  }
  detail::Timer& t = ts.timers[key];
  if (!replacing) ++g_count;
  t.hwnd = hwnd;
  t.id = id;
  t.elapse = std::max(elapse_ms, USER_TIMER_MINIMUM);
  t.due = now_ms() + t.elapse;
  t.proc = proc ? std::make_shared<const TimerProc>(std::move(proc)) : nullptr;
  // A new token on each set makes a WM_TIMER taken before a restart stale, so it can't run the new
  // callback.
  t.token = t.proc ? ts.next_token++ : 0;
  return id ? id : 1;
}

bool kill_timer(HWND hwnd, UINT_PTR id) {
  auto& ts = detail::this_thread();
  if (ts.timers.erase({hwnd, id}) == 0) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return false;
  }
  --g_count;
  return true;
}

void set_timer_limit(size_t limit) { g_limit = limit; }

namespace detail {

std::optional<uint64_t> next_timer_due(ThreadState& ts, const MessageFilter& filter) {
  std::optional<uint64_t> best;
  for (auto& [key, t] : ts.timers)
    if (filter.matches(t.hwnd, WM_TIMER) && (!best || t.due < *best)) best = t.due;
  return best;
}

bool take_due_timer(ThreadState& ts, const MessageFilter& filter, bool remove, MSG* out) {
  uint64_t now = now_ms();
  Timer* first = nullptr;
  for (auto& [key, t] : ts.timers)
    if (t.due <= now && filter.matches(t.hwnd, WM_TIMER) && (!first || t.due < first->due)) first = &t;
  if (!first) return false;
  *out = MSG{first->hwnd, WM_TIMER, first->id, first->token, static_cast<DWORD>(now), {}};
  // The next due time counts from now, not from the missed one: a 100 ms timer due at 1000 and
  // taken at 1350 is next due at 1450, after one message.
  if (remove) first->due = now + first->elapse;
  return true;
}

bool run_timer_callback(ThreadState& ts, const MSG& msg) {
  auto it = ts.timers.find({msg.hwnd, msg.wParam});
  if (it == ts.timers.end() || it->second.token != msg.lParam || !it->second.proc) return false;
  auto proc = it->second.proc;  // the callback may kill its own timer
  (*proc)(msg.hwnd, WM_TIMER, msg.wParam, msg.time);
  return true;
}

void rebase_timers(uint64_t old_now, uint64_t new_now) {
  // A timer due at 1500 when the old clock read 1000 has 500 ms left, so with the new clock at 20
  // it is due at 520; an overdue one is due at once.
  for (auto& s : all_threads())
    for (auto& [key, t] : s->timers) t.due = new_now + (t.due > old_now ? t.due - old_now : 0);
}

size_t timer_count() { return g_count.load(); }

void reset_timers() {
  for (auto& s : all_threads()) s->timers.clear();
  g_count = 0;
  g_limit = kDefaultLimit;
}

}  // namespace detail
}  // namespace platform::win
