// Per-thread message queues: posting, sending across threads, peeking in
// the queue's order, translating, dispatching and waiting.
#include "platform/win/message_queue.h"

#include <poll.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/desktop.h"
#include "platform/win/display_link.h"
#include "platform/win/internal.h"
#include "platform/win/keyboard.h"
#include "platform/win/messages.h"
#include "platform/win/process_link.h"
#include "platform/win/system_metrics.h"
#include "platform/win/thread_state.h"
#include "platform/win/window.h"
#include "platform/win/window_table.h"

namespace platform::win {

using detail::MessageFilter;
using detail::ThreadState;

namespace {

// Time and cursor position are taken when the MSG is built: at posting for queued messages, but at
// the peek for WM_PAINT and WM_QUIT, which peek_message makes on the spot.
MSG make_msg(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) { return MSG{wnd, msg, wp, lp, tick_count(), get_cursor_pos()}; }

// Runs the window procedure on the calling thread, so callers first make sure this thread owns the
// window. A handle that no longer names a window answers 0.
LRESULT call_here(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = detail::lookup(wnd);
  if (!w) return 0;
  detail::note_window_activity();
  std::shared_ptr<const WindowProc> proc;
  {
    // Only the procedure's pointer is fetched under the table lock. The call comes after the lock
    // is released, and the shared pointer keeps the procedure alive even if it replaces itself
    // while running.
    auto lock = detail::lock_table();
    proc = w->proc;
  }
  return proc ? (*proc)(wnd, msg, wp, lp) : def_window_proc(wnd, msg, wp, lp);
}

// A visible window of this thread that needs painting.
HWND paint_window(ThreadState& ts, const MessageFilter& filter, bool remove) {
  auto lock = detail::lock_table();
  for (auto& [h, w] : detail::table().windows) {
    // Another thread's windows are left to that thread, and a window being destroyed or hidden
    // gets no paint message even when it is marked.
    if (!w->needs_paint || w->destroying || w->thread.get() != &ts || !is_window_visible(h)) continue;
    if (!filter.matches(h, WM_PAINT)) continue;
    // Clearing the mark is what takes the message; a look without removal would find the same
    // window again.
    if (remove) w->needs_paint = false;
    return h;
  }
  return 0;
}

bool any_paint(ThreadState& ts, const MessageFilter& filter) { return paint_window(ts, filter, false) != 0; }

// Tells whether a peek has work to do, going through the same sources. Sent messages and the quit
// flag count whatever the filter, since peek_message serves them regardless of it.
bool has_input_for(ThreadState& ts, const MessageFilter& filter) {
  {
    std::lock_guard lock(ts.mutex);
    if (!ts.sent.empty() || ts.quit) return true;
  }
  std::vector<detail::QueuedMessage> posted;
  {
    std::lock_guard lock(ts.mutex);
    posted.assign(ts.posted.begin(), ts.posted.end());
  }
  // Key input is queued without a window, so its target is worked out from the present keyboard
  // focus, here as in peek_message.
  const HWND focus = detail::keyboard_target();
  for (auto& q : posted)
    if (filter.matches(q.target(focus), q.msg.message)) return true;
  if (any_paint(ts, filter)) return true;
  auto due = detail::next_timer_due(ts, filter);
  return due && *due <= now_ms();
}

std::string loop_name(const ThreadState& ts) { return ts.loops.empty() ? "the message loop" : ts.loops.back(); }

// Polls the caller's descriptors, the input watches and the wake-up
// descriptor. Returns the caller's ready descriptor, or -1.
int poll_descriptors(ThreadState& ts, std::span<const int> fds, int timeout_ms) {
  // The array is laid out as caller's descriptors, watches, links, wake-up descriptor. With two
  // caller descriptors, one watch and one link, the indices are 0-1, 2, 3 and 4, and link_at is 3.
  std::vector<pollfd> p;
  for (int fd : fds) p.push_back({fd, POLLIN, 0});
  std::vector<std::pair<int, int>> watch_fds;  // (watch id, fd)
  for (auto& [id, w] : ts.watches) {
    watch_fds.push_back({id, w.fd});
    p.push_back({w.fd, POLLIN, 0});
  }
  // Requests from other processes wake the loop like messages of this one.
  std::vector<int> incoming;
  detail::link_descriptors(&incoming);
  const size_t link_at = p.size();
  for (int fd : incoming) p.push_back({fd, POLLIN, 0});
  p.push_back({ts.wake_fd, POLLIN, 0});
  if (poll(p.data(), p.size(), timeout_ms) <= 0) return -1;
  // The wake-up descriptor has to be emptied, or the next poll would return at once and the wait
  // would spin.
  if (p.back().revents) ts.drain_wake();
  // One link_receive call serves however many links are ready; the bound i + 1 leaves out the
  // wake-up entry at the end.
  for (size_t i = link_at; i + 1 < p.size(); ++i) {
    if (p[i].revents) {
      detail::link_receive();
      break;
    }
  }
  // A caller's descriptor wins over the watches. Their callbacks do not run this time, but a
  // descriptor that stays readable is reported again by the next poll.
  for (size_t i = 0; i < fds.size(); ++i)
    if (p[i].revents) return fds[i];
  for (size_t i = 0; i < watch_fds.size(); ++i) {
    if (!p[fds.size() + i].revents) continue;
    // An earlier callback in this loop may have removed this watch, so it is looked up again by
    // id.
    auto it = ts.watches.find(watch_fds[i].first);
    if (it == ts.watches.end()) continue;
    auto on_ready = it->second.on_ready;  // it may remove its own watch
    on_ready();
  }
  return -1;
}

// Each round tries everything that needs no sleep before it blocks: queued input, ready
// descriptors, the deadline, the feeder, then the virtual clock. A wake-up that brings nothing for
// the caller just starts another round.
WaitResult wait_impl(ThreadState& ts, DWORD timeout, std::span<const int> fds, int* ready,
                     const MessageFilter& filter) {
  std::optional<uint64_t> deadline;
  if (timeout != INFINITE) deadline = now_ms() + timeout;
  for (;;) {
    if (has_input_for(ts, filter)) return WaitResult::Input;
    // This poll does not block, so descriptors and watches are served even with a time-out of 0 or
    // a feeder installed.
    int fd = poll_descriptors(ts, fds, 0);
    if (fd >= 0) {
      if (ready) *ready = fd;
      return WaitResult::Descriptor;
    }
    if (has_input_for(ts, filter)) return WaitResult::Input;  // a watch may have posted
    uint64_t now = now_ms();
    if (deadline && now >= *deadline) return WaitResult::Timeout;
    if (ts.feeder) {
      // The fed event may have changed what the caller waits for without
      // queuing anything, so the caller looks again.
      ts.feeder->feed(loop_name(ts));
      return WaitResult::Input;
    }
    std::optional<uint64_t> until = deadline;
    // The sleep ends at the earlier of deadline and next timer: with a deadline of 1050 and a
    // timer due at 1020, until is 1020. The next round then finds the timer due and returns Input.
    if (auto due = detail::next_timer_due(ts, filter); due && (!until || *due < *until)) until = due;
    if (clock_is_virtual() && until) {
      pass_clock_until(*until);
      continue;
    }
    detail::run_display_idle();
    if (has_input_for(ts, filter)) return WaitResult::Input;  // the display may have queued input
    // The idle work may have taken time, so the clock is read again before the sleep is computed.
    now = now_ms();
    if (deadline && now >= *deadline) return WaitResult::Timeout;
    // A moment already past gives 0, and no deadline or timer gives -1, which poll takes as no
    // limit. Capping at INT_MAX is harmless because the loop computes the rest anew.
    int ms = until ? static_cast<int>(std::min<uint64_t>(*until > now ? *until - now : 0, INT_MAX)) : -1;
    fd = poll_descriptors(ts, fds, ms);
    if (fd >= 0) {
      if (ready) *ready = fd;
      return WaitResult::Descriptor;
    }
  }
}

// Waits until another thread of this process has run `item`, running what
// is sent to this thread meanwhile; false after `timeout` ms (real time).
bool wait_for_answer(ThreadState& me, const std::shared_ptr<detail::SentMessage>& item, DWORD timeout) {
  // poll sleeps in real time, so the time-out is measured on the real clock even while the message
  // clock is virtual.
  platform::proc::SystemClock real;
  const uint64_t start = real.monotonic_ms();
  std::vector<int> incoming;
  std::vector<pollfd> p;
  for (;;) {
    // Two threads sending to each other would both wait for ever if neither ran its incoming
    // messages here.
    detail::service_sent(me);
    {
      std::lock_guard lock(me.mutex);
      if (item->done) return true;
    }
    int ms = -1;
    if (timeout != INFINITE) {
      uint64_t spent = real.monotonic_ms() - start;
      if (spent >= timeout) return false;
      ms = static_cast<int>(std::min<uint64_t>(timeout - spent, INT_MAX));
    }
    incoming.clear();
    detail::link_descriptors(&incoming);
    p.assign({{me.wake_fd, POLLIN, 0}});
    for (int fd : incoming) p.push_back({fd, POLLIN, 0});
    // A time-out or an interrupted poll is not judged here; the checks at the top of the loop
    // decide whether to give up.
    if (poll(p.data(), p.size(), ms) <= 0) continue;
    if (p[0].revents) me.drain_wake();
    for (size_t i = 1; i < p.size(); ++i) {
      if (p[i].revents) {
        detail::link_receive();
        break;
      }
    }
  }
}

// Sends and waits at most `local_limit` ms for another thread of this
// process, `foreign_limit` ms for another process. False when the window
// is gone, the message was refused or the time passed.
bool send_within(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, DWORD local_limit, DWORD foreign_limit, LRESULT* out) {
  // Takes one of three routes: over the link for a window of another process, a direct call for
  // this thread's own window, or the target thread's sent queue. *out is written only when the
  // result is true.
  auto w = detail::lookup(wnd);
  if (!w) {
    auto other = detail::foreign_window(wnd);
    if (!other) return false;
    auto answer = detail::link_call(*other, detail::LinkKind::Send, msg, wp, lp, foreign_limit);
    if (answer) *out = *answer;
    return answer.has_value();
  }
  std::shared_ptr<ThreadState> target;
  {
    auto lock = detail::lock_table();
    target = w->thread;
  }
  auto me = detail::this_thread_ptr();
  // A direct call has no time limit and does not wait for messages already posted to this thread.
  if (target == me) {
    *out = call_here(wnd, msg, wp, lp);
    return true;
  }
  // The item is shared with the target's queue, so it outlives a sender that gives up; the message
  // is not withdrawn and may still run later.
  auto item = std::make_shared<detail::SentMessage>();
  item->hwnd = wnd;
  item->msg = msg;
  item->wp = wp;
  item->lp = lp;
  item->sender = me;
  {
    std::lock_guard lock(target->mutex);
    if (!target->alive) return false;
    target->sent.push_back(item);
  }
  target->wake();
  if (!wait_for_answer(*me, item, local_limit)) return false;
  std::lock_guard lock(me->mutex);
  *out = item->result;
  return true;
}

}  // namespace

// Runs sent messages in arrival order until none is left, including those that arrive meanwhile.
// Each is removed before it runs and the mutex is released, so a procedure that peeks or sends
// does not run it twice.
void detail::service_sent(ThreadState& ts) {
  for (;;) {
    std::shared_ptr<detail::SentMessage> s;
    {
      std::lock_guard lock(ts.mutex);
      if (ts.sent.empty()) return;
      s = ts.sent.front();
      ts.sent.pop_front();
    }
    LRESULT r = s->action ? s->action() : call_here(s->hwnd, s->msg, s->wp, s->lp);
    if (s->remote) {
      s->remote->answer(r);
      continue;
    }
    {
      // The answer is stored under the sender's mutex, the one wait_for_answer holds when it reads
      // done; the wake-up follows so that the sender looks again.
      std::lock_guard lock(s->sender->mutex);
      s->done = true;
      s->result = r;
    }
    s->sender->wake();
  }
}

// A window filter takes the window and what is_child counts as its children; 0 takes everything.
// With min 0x0100 and max 0x0109, WM_CHAR (0x0102) passes and WM_TIMER (0x0113) does not.
bool detail::MessageFilter::matches(HWND wnd, UINT msg) const {
  if (hwnd == HWND_THREAD_ONLY) {
    if (wnd != 0) return false;
  } else if (hwnd && wnd != hwnd && !is_child(hwnd, wnd)) {
    return false;
  }
  return (min == 0 && max == 0) || (msg >= min && msg <= max);
}

// The input mark places the message behind matching posted ones in peek_message. No wake-up is
// needed, as the queue is the calling thread's own.
void detail::post_input(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto& ts = this_thread();
  std::lock_guard lock(ts.mutex);
  ts.posted.push_back({make_msg(wnd, msg, wp, lp), true});
}

// Queued with window 0; peek_message fills in the window when the key is taken, so keys typed
// ahead follow a focus change.
void detail::post_key_input(UINT msg, WPARAM wp, LPARAM lp) {
  auto& ts = this_thread();
  std::lock_guard lock(ts.mutex);
  ts.posted.push_back({make_msg(0, msg, wp, lp), true, true});
}

void detail::forget_window_messages(HWND wnd) {
  auto& ts = this_thread();
  {
    std::lock_guard lock(ts.mutex);
    auto& q = ts.posted;
    q.erase(std::remove_if(q.begin(), q.end(), [&](auto& m) { return m.msg.hwnd == wnd; }), q.end());
  }
  // The ids are gathered first so that kill_timer is not called while ts.timers is being walked.
  std::vector<UINT_PTR> ids;
  for (auto& [key, t] : ts.timers)
    if (key.first == wnd) ids.push_back(key.second);
  for (auto id : ids) kill_timer(wnd, id);
}

bool post_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  std::shared_ptr<ThreadState> target;
  if (hwnd == 0) {
    target = detail::this_thread_ptr();
  } else {
    auto w = detail::lookup(hwnd);
    if (!w) {
      auto other = detail::foreign_window(hwnd);
      return other && detail::link_post(*other, msg, wp, lp);
    }
    auto lock = detail::lock_table();
    target = w->thread;
  }
  {
    std::lock_guard lock(target->mutex);
    if (!target->alive) return false;
    target->posted.push_back({make_msg(hwnd, msg, wp, lp), false});
  }
  // The calling thread is running, not asleep in poll, so only another thread has to be woken.
  if (target != detail::this_thread_ptr()) target->wake();
  return true;
}

// Quitting is a flag, not a queue entry: matching posted messages still come out first, and a
// second call before it is taken only replaces the code.
void post_quit_message(int code) {
  auto& ts = detail::this_thread();
  std::lock_guard lock(ts.mutex);
  ts.quit = true;
  ts.quit_code = code;
}

// A failed send returns 0, the same as a procedure answering 0; send_message_timeout tells the two
// apart.
LRESULT send_message(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r = 0;
  send_within(wnd, msg, wp, lp, INFINITE, default_send_timeout(), &r);
  return r;
}

bool send_message_timeout(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, DWORD timeout_ms, LRESULT* result) {
  LRESULT r = 0;
  bool ok = send_within(wnd, msg, wp, lp, timeout_ms, timeout_ms, &r);
  if (result) *result = ok ? r : 0;
  return ok;
}

// Sent messages run before the queue is looked at, so even a peek with PM_NOREMOVE can run window
// procedures and change what is queued.
bool peek_message(MSG* out, HWND filter_wnd, UINT min, UINT max, UINT flags) {
  auto& ts = detail::this_thread();
  detail::link_receive();
  detail::service_sent(ts);
  MessageFilter filter{filter_wnd, min, max};
  bool remove = flags & PM_REMOVE;
  const HWND focus = detail::keyboard_target();
  {
    std::unique_lock lock(ts.mutex);
    // Posted messages before keyboard and mouse input, as the window
    // system orders them: what a handler posted to finish its work (a
    // dialog's first step) runs before keys typed ahead, which then reach
    // the window that work gave the focus.
    auto first = std::find_if(ts.posted.begin(), ts.posted.end(),
                              [&](auto& q) { return !q.input && filter.matches(q.target(focus), q.msg.message); });
    if (first == ts.posted.end())
      first = std::find_if(ts.posted.begin(), ts.posted.end(),
                           [&](auto& q) { return filter.matches(q.target(focus), q.msg.message); });
    if (first != ts.posted.end()) {
      *out = first->msg;
      out->hwnd = first->target(focus);
      bool input = first->input;
      if (remove) ts.posted.erase(first);
      lock.unlock();
      // Input is noted only when taken, so looking at a key first and removing it later does not
      // count it twice.
      if (remove && input) detail::note_key_message(out->message, out->wParam, out->lParam);
      return true;
    }
    if (ts.quit) {
      *out = make_msg(0, WM_QUIT, static_cast<WPARAM>(ts.quit_code), 0);
      if (remove) ts.quit = false;
      return true;
    }
  }
  if (HWND h = paint_window(ts, filter, remove)) {
    *out = make_msg(h, WM_PAINT, 0, 0);
    return true;
  }
  if (detail::take_due_timer(ts, filter, remove, out)) {
    out->pt = get_cursor_pos();
    return true;
  }
  return false;
}

bool get_message(MSG* out, HWND filter_wnd, UINT min, UINT max) {
  auto& ts = detail::this_thread();
  MessageFilter filter{filter_wnd, min, max};
  while (!peek_message(out, filter_wnd, min, max, PM_REMOVE)) wait_impl(ts, INFINITE, {}, nullptr, filter);
  return out->message != WM_QUIT;
}

// The character goes to the front and is not marked as input; marked so, it would wait behind
// other posted messages instead of directly following its key.
bool translate_message(const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  auto& ts = detail::this_thread();
  int ch = detail::char_for_key(static_cast<UINT>(msg.wParam), ts.keys);
  if (ch < 0) return false;
  UINT char_msg = msg.message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  std::lock_guard lock(ts.mutex);
  ts.posted.push_front({make_msg(msg.hwnd, char_msg, static_cast<WPARAM>(ch), msg.lParam), false});
  return true;
}

LRESULT dispatch_message(const MSG& msg) {
  if (msg.message == WM_TIMER && msg.lParam) {
    detail::run_timer_callback(detail::this_thread(), msg);
    return 0;
  }
  if (!msg.hwnd) return 0;
  if (msg.message == WM_PAINT) {
    // The table lock covers just the count and ends with this block, before the window procedure
    // runs.
    auto lock = detail::lock_table();
    if (auto w = detail::lookup(msg.hwnd)) ++w->paints;
  }
  return send_message(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

bool has_input() { return has_input_for(detail::this_thread(), MessageFilter{}); }

WaitResult wait_for_input(DWORD timeout_ms, std::span<const int> fds, int* ready_fd) {
  return wait_impl(detail::this_thread(), timeout_ms, fds, ready_fd, MessageFilter{});
}

// Due timers and pending paints count as waiting messages too, and whatever a handler posts is
// handled in the same call.
bool pump_messages() {
  MSG m;
  while (peek_message(&m, 0, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) return false;
    translate_message(m);
    dispatch_message(m);
  }
  return true;
}

bool pump_one(DWORD timeout_ms) {
  MSG m;
  while (!peek_message(&m, 0, 0, 0, PM_REMOVE))
    if (wait_for_input(timeout_ms) == WaitResult::Timeout) return false;
  if (m.message == WM_QUIT) return false;
  translate_message(m);
  dispatch_message(m);
  return true;
}

// The condition is tested before each message, so once it holds the remaining messages stay queued
// for the outer loop.
bool pump_until(const std::function<bool()>& done) {
  MSG m;
  while (!done()) {
    if (!peek_message(&m, 0, 0, 0, PM_REMOVE)) {
      wait_for_input();
      continue;
    }
    if (m.message == WM_QUIT) {
      post_quit_message(static_cast<int>(m.wParam));
      return false;
    }
    translate_message(m);
    dispatch_message(m);
  }
  return true;
}

// The watch belongs to the calling thread, so it is served by that thread's waits and has to be
// removed from the same thread. Ids count upward and are not taken from the descriptor.
int add_input_watch(int fd, std::function<void()> on_ready) {
  auto& ts = detail::this_thread();
  int id = ts.next_watch++;
  ts.watches[id] = {fd, std::move(on_ready)};
  return id;
}

void remove_input_watch(int watch) { detail::this_thread().watches.erase(watch); }

// Names form a stack per thread, and the destructor drops the last one; scopes must therefore end
// in reverse order on the thread that opened them.
LoopScope::LoopScope(std::string name) { detail::this_thread().loops.push_back(std::move(name)); }

LoopScope::~LoopScope() { detail::this_thread().loops.pop_back(); }

}  // namespace platform::win
