// System and fixed clocks, and the accessor.
#include "platform/proc/clock.h"

#include <time.h>

namespace platform::proc {
namespace {

// The mutex guards the pointer, not the clock behind it; FixedClock has a lock of its own.
struct Holder {
  std::mutex mutex;
  std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
};

Holder& holder() {
  // Built on first use, so other static initialisers may already ask for the time.
  static Holder h;
  return h;
}

int64_t read_ms(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

int64_t SystemClock::unix_ms() { return read_ms(CLOCK_REALTIME); }
// CLOCK_BOOTTIME also counts the time the machine was suspended, unlike CLOCK_MONOTONIC.
uint64_t SystemClock::monotonic_ms() { return static_cast<uint64_t>(read_ms(CLOCK_BOOTTIME)); }

int64_t FixedClock::unix_ms() {
  std::lock_guard lock(m_mutex);
  return m_unix;
}

uint64_t FixedClock::monotonic_ms() {
  std::lock_guard lock(m_mutex);
  return m_mono;
}

void FixedClock::set_unix_ms(int64_t ms) {
  std::lock_guard lock(m_mutex);
  m_unix = ms;
}

void FixedClock::advance(uint64_t ms) {
  std::lock_guard lock(m_mutex);
  m_unix += static_cast<int64_t>(ms);
  m_mono += ms;
}

Clock& clock() {
  auto& h = holder();
  std::lock_guard lock(h.mutex);
  // The reference outlives the lock: it stays valid across set_clock only while someone keeps the
  // pointer that call returns.
  return *h.clock;
}

std::shared_ptr<Clock> set_clock(std::shared_ptr<Clock> c) {
  auto& h = holder();
  std::lock_guard lock(h.mutex);
  if (!c) c = std::make_shared<SystemClock>();
  std::swap(h.clock, c);
  return c;
}

uint32_t tick_count() { return static_cast<uint32_t>(tick_count64()); }
uint64_t tick_count64() { return clock().monotonic_ms(); }

int64_t unix_time() {
  int64_t ms = clock().unix_ms();
  // Rounds down before 1970 too: -1 ms gives -1 and -1001 ms gives -2, where plain division would
  // give 0 and -1.
  return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

}  // namespace platform::proc
