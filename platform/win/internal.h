// Internal: calls between the parts of the window system that callers never
// make themselves.
#pragma once
#include "platform/win/types.h"

namespace platform::win::detail {

// Focus, capture and activation leave a window that is being destroyed.
void focus_leaves(HWND wnd);
// Activation leaves a top-level window that is being hidden.
void activation_leaves(HWND wnd);
// Drops the timers and queued messages of a window that is going away.
void forget_window_messages(HWND wnd);
// Key state as the platform encodes it in a key message's lParam.
LPARAM key_lparam(UINT vk, bool down, bool was_down);
// Updates the thread's key state from an input message being taken.
void note_key_message(UINT msg, WPARAM wp, LPARAM lp);

}  // namespace platform::win::detail

#include <cstdint>
#include <optional>

namespace platform::win {
struct MSG;
}

namespace platform::win::detail {

struct ThreadState;

// The window and message-number filter of a peek or get.
struct MessageFilter {
  HWND hwnd = 0;  // 0: any; HWND_THREAD_ONLY: thread messages; else it and its children
  UINT min = 0;
  UINT max = 0;
  bool matches(HWND wnd, UINT msg) const;
};

// Queues an input message (key, character, mouse) on the calling thread.
void post_input(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
// Queues a key for the window that has the focus when it is taken.
void post_key_input(UINT msg, WPARAM wp, LPARAM lp);
// The window keys go to now: the focus, else the active window.
HWND keyboard_target();

// Timers of a thread (timer.cc): the earliest due time among the timers the
// filter lets through, and taking the first due one as a WM_TIMER message.
std::optional<uint64_t> next_timer_due(ThreadState& ts, const MessageFilter& filter);
bool take_due_timer(ThreadState& ts, const MessageFilter& filter, bool remove, MSG* out);
// Runs the callback of a WM_TIMER that carries one; false when it is gone.
bool run_timer_callback(ThreadState& ts, const MSG& msg);
size_t timer_count();
void reset_timers();
// Moves every thread's timers from one clock's time to another's.
void rebase_timers(uint64_t old_now, uint64_t new_now);

}  // namespace platform::win::detail

namespace platform::win::detail {
// Updates the thread's asynchronous key state for an injected key.
void note_injected_key(UINT vk, bool down);
}  // namespace platform::win::detail

namespace platform::win::detail {
// Remembers in the nearest dialog which of its controls has the focus.
void note_dialog_focus(HWND wnd);
}  // namespace platform::win::detail

#include <string>

namespace platform::win::detail {
// Sets a window's text without WM_SETTEXT (controls keeping their text in
// step with what they show) and marks it for painting.
void store_window_text(HWND wnd, const std::string& text);
}  // namespace platform::win::detail
