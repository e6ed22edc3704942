// The clock seam of the process family: wall time for the local-time
// record and a monotonic count for the tick count. Tests install a
// FixedClock and move it by hand.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>

namespace platform::proc {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since 1970-01-01 00:00 UTC.
  virtual int64_t unix_ms() = 0;
  // Milliseconds since an arbitrary start (the machine's boot); never
  // goes back.
  virtual uint64_t monotonic_ms() = 0;
};

class SystemClock : public Clock {
 public:
  int64_t unix_ms() override;
  uint64_t monotonic_ms() override;
};

// A clock that stands still until told otherwise.
class FixedClock : public Clock {
 public:
  explicit FixedClock(int64_t unix_ms = 0, uint64_t monotonic_ms = 0) : m_unix(unix_ms), m_mono(monotonic_ms) {}
  int64_t unix_ms() override;
  uint64_t monotonic_ms() override;
  void set_unix_ms(int64_t ms);
  // Moves both times forward.
  void advance(uint64_t ms);

 private:
  std::mutex m_mutex;
  int64_t m_unix;
  uint64_t m_mono;
};

// The clock in use (the system clock until replaced). Returns the previous
// one; null puts the system clock back.
Clock& clock();
std::shared_ptr<Clock> set_clock(std::shared_ptr<Clock> c);

// The platform's tick count: milliseconds since boot, wrapping at 2^32
// (about 49.7 days) as the 32-bit count does.
uint32_t tick_count();
uint64_t tick_count64();

// Seconds since 1970 by the clock in use.
int64_t unix_time();

}  // namespace platform::proc
