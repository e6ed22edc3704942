// Puts the whole window system back to its starting state between tests:
// no windows, empty queues, no timers, no focus, key state up, an empty
// clipboard, no registered classes, default metrics and the real clock.
// Sends no messages. The answer source and the beep log are left to their
// own RAII helpers and reset_beeps().
#pragma once

namespace platform::win {

void reset_window_system();

}  // namespace platform::win
