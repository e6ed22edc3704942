// The clock that timers and message times run on: the process family's
// clock (platform/proc/clock.h), so that timers, tick counts and local time
// move together. Tests install a virtual clock (a fixed clock that moves
// only when told); the waits then move it to their deadline instead of
// sleeping.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/proc/clock.h"
#include "platform/win/types.h"

namespace platform::win {

using Clock = proc::Clock;
using VirtualClock = proc::FixedClock;

// The clock in use; returns the previous one (null puts the system clock
// back). Running timers keep the time they have left.
std::shared_ptr<Clock> set_clock(std::shared_ptr<Clock> clock);
// Monotonic milliseconds of the clock in use.
uint64_t now_ms();
// Milliseconds as the platform's 32-bit tick count.
DWORD tick_count();
bool clock_is_virtual();
// A virtual clock moves forward to `t` (never back); the real one does not.
void pass_clock_until(uint64_t t);

}  // namespace platform::win
