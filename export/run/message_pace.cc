// The pace of message dispatching in the passes.
#include "export/run/message_pace.h"

#include <time.h>

#include <atomic>

#include "common/util/runtime/message_pump.h"

namespace yorb::tabulo {
namespace {

// <chrono> cannot be compiled for the code page 932 execution character
// set (its "µs" suffix), so the monotonic clock is read directly.
int64_t now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

std::atomic<int64_t> g_interval_ms{10};

}  // namespace

void MessagePace::before_line() {
  int64_t now = now_ms();
  if (m_started && now - m_last_ms < g_interval_ms.load()) return;
  m_started = true;
  MessageQueue(m_owner);
  m_last_ms = now_ms();
}

void MessagePace::set_interval_ms(int64_t interval_ms) { g_interval_ms = interval_ms; }

}  // namespace yorb::tabulo
