// The window system's view of the process family's clock.
#include "platform/win/clock.h"

#include "platform/win/internal.h"

namespace platform::win {

// Reads the time on both sides of the swap, so that rebase_timers can move deadlines set on the
// old clock onto the new clock's count.
std::shared_ptr<Clock> set_clock(std::shared_ptr<Clock> clock) {
  uint64_t before = now_ms();
  auto old = proc::set_clock(std::move(clock));
  detail::rebase_timers(before, now_ms());
  return old;
}

uint64_t now_ms() { return proc::clock().monotonic_ms(); }

// Keeps the low 32 bits, so the count wraps to 0 after about 49.7 days.
DWORD tick_count() { return static_cast<DWORD>(now_ms()); }

bool clock_is_virtual() { return dynamic_cast<VirtualClock*>(&proc::clock()) != nullptr; }

void pass_clock_until(uint64_t t) {
  if (auto* v = dynamic_cast<VirtualClock*>(&proc::clock())) {
    uint64_t now = v->monotonic_ms();
    if (t > now) v->advance(t - now);
  }
}

}  // namespace platform::win
