// The clock that timers and message times run on. The real clock counts
// milliseconds since the system started; tests install a virtual clock that
// only moves when told, so timer tests neither sleep nor race.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/win/types.h"

namespace platform::win {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint64_t now_ms() = 0;
  // A virtual clock does not move while a thread waits; the waits then
  // move it to their deadline instead of sleeping.
  virtual bool is_virtual() const { return false; }
  // Virtual clocks only: moves the time forward to `t` (never back).
  virtual void pass_until(uint64_t t) {}
};

// Monotonic milliseconds since boot.
class RealClock : public Clock {
 public:
  uint64_t now_ms() override;
};

class VirtualClock : public Clock {
 public:
  explicit VirtualClock(uint64_t start_ms = 1000) : m_now(start_ms) {}
  uint64_t now_ms() override;
  bool is_virtual() const override { return true; }
  void pass_until(uint64_t t) override;
  void advance(uint64_t ms);

 private:
  std::mutex m_mutex;
  uint64_t m_now;
};

// The clock in use (the real one until replaced); returns the previous.
// Passing null puts the real clock back.
std::shared_ptr<Clock> set_clock(std::shared_ptr<Clock> clock);
std::shared_ptr<Clock> current_clock();
uint64_t now_ms();
// Milliseconds as the platform's 32-bit tick count (wraps after 49.7 days).
DWORD tick_count();

}  // namespace platform::win
