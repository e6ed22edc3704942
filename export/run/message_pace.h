// How often a pass lets the thread's window messages through. Emptying the
// queue costs a round of platform calls; doing it before every one of
// 100,000 lines costs more than the work. The queue is emptied before the
// first line and then whenever the interval has passed since the last
// time, so the owner, the progress box and its Cancel stay responsive.
#pragma once
#include <cstdint>

#include "platform/win/types.h"

namespace yorb::tabulo {

class MessagePace {
 public:
  explicit MessagePace(HWND owner) : m_owner(owner) {}
  // Empties the queue when it is time; call before each line.
  void before_line();

  // Tests: 0 lets the messages through before every line.
  static void set_interval_ms(int64_t interval_ms);

 private:
  HWND m_owner;
  bool m_started = false;
  int64_t m_last_ms = 0;
};

}  // namespace yorb::tabulo
