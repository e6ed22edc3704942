// Timers: by id on a window, or with a callback, delivered as WM_TIMER
// through the owning thread's queue against the current clock (clock.h).
//
// A timer is due `elapse` ms after it was set or last delivered (a change
// of clock keeps the time it has left); a due timer
// yields one WM_TIMER however long it was overdue, after the posted messages
// and paints of the queue. A message taken with a callback runs the callback
// in dispatch_message instead of the window procedure.
#pragma once
#include <functional>

#include "platform/win/types.h"

namespace platform::win {

using TimerProc = std::function<void(HWND, UINT, UINT_PTR, DWORD)>;

inline constexpr UINT USER_TIMER_MINIMUM = 10;

// Starts (or restarts) timer `id` of `hwnd`, which must belong to the calling
// thread. With hwnd 0 the thread gets a timer with a fresh id (the result).
// Returns the timer's id (1 for id 0 on a window), or 0 when refused: no such
// window, another thread's window, or no timer left (see set_timer_limit).
UINT_PTR set_timer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TimerProc proc = {});
bool kill_timer(HWND hwnd, UINT_PTR id);

// How many timers the process may hold at once; tests lower it to see the
// refusal. reset_window_system() puts the default back.
void set_timer_limit(size_t limit);

}  // namespace platform::win
