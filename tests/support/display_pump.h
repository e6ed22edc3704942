// Pumping the window system in a display test: the display is read and
// painted only while the thread waits for input.
#pragma once
#include <functional>

#include "platform/win/message_queue.h"
#include "tests/support/xvfb.h"

namespace testsupport {

// However busy the machine, what has not happened in this time will not.
inline constexpr long kDisplayLimitMs = 30000;

// Pumps until `done` holds or `limit_ms` passed; false then.
inline bool pump_for(const std::function<bool()>& done, long limit_ms = kDisplayLimitMs) {
  const long end = monotonic_ms() + limit_ms;
  while (!done()) {
    if (monotonic_ms() >= end) return false;
    platform::win::wait_for_input(50);
    platform::win::pump_messages();
  }
  return true;
}

}  // namespace testsupport
