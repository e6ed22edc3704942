// Real and virtual clocks, and the process-wide choice between them.
#include "platform/win/clock.h"

#include <time.h>

#include <algorithm>

#include "platform/win/internal.h"

namespace platform::win {
namespace {

std::mutex g_mutex;
std::shared_ptr<Clock>& slot() {
  static std::shared_ptr<Clock> clock = std::make_shared<RealClock>();
  return clock;
}

}  // namespace

uint64_t RealClock::now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

uint64_t VirtualClock::now_ms() {
  std::lock_guard lock(m_mutex);
  return m_now;
}

void VirtualClock::pass_until(uint64_t t) {
  std::lock_guard lock(m_mutex);
  m_now = std::max(m_now, t);
}

void VirtualClock::advance(uint64_t ms) {
  std::lock_guard lock(m_mutex);
  m_now += ms;
}

std::shared_ptr<Clock> set_clock(std::shared_ptr<Clock> clock) {
  std::shared_ptr<Clock> old, now;
  {
    std::lock_guard lock(g_mutex);
    old = slot();
    slot() = clock ? std::move(clock) : std::make_shared<RealClock>();
    now = slot();
  }
  // Running timers keep the time they had left.
  if (now != old) detail::rebase_timers(old->now_ms(), now->now_ms());
  return old;
}

std::shared_ptr<Clock> current_clock() {
  std::lock_guard lock(g_mutex);
  return slot();
}

uint64_t now_ms() { return current_clock()->now_ms(); }

DWORD tick_count() { return static_cast<DWORD>(now_ms()); }

}  // namespace platform::win
