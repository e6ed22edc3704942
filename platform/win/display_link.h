// Where a display front end (platform/display) meets the window system.
// The headless layer knows nothing of displays: the front end learns that
// windows may have changed (every window procedure call counts as
// activity) and gets a call whenever a thread is about to block for input,
// to show what changed and read its connection. Without a front end both
// cost nothing.
#pragma once
#include <cstdint>
#include <functional>

namespace platform::win {

// Runs on the waiting thread just before it blocks (never under the test
// driver, which feeds its script instead).
void set_display_idle(std::function<void()> idle);
// Rings the display's bell on every beep (any thread).
void set_display_beep(std::function<void()> beep);
// Grows with every window procedure call; a front end repaints when it moved.
uint64_t window_activity();

namespace detail {
void note_window_activity();
void run_display_idle();
void run_display_beep();
}  // namespace detail

}  // namespace platform::win
