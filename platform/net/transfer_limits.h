// The time limits every FTP and HTTP transfer keeps, and the loop that
// runs a transfer while the caller's windows keep their messages flowing.
//
// - A reply (an FTP reply, an HTTP status line with its headers) has one
//   limit for its whole: the setting ReplyTimeout, in seconds (60 when not
//   set), or the caller's own shorter one.
// - A body or listing must keep an average pace: after its first reply
//   limit it may take one more second for every TransferMinRate bytes it
//   has brought (setting, bytes per second; 1024 when not set). A large
//   page or file that moves is never cut; a trickle is cut within a minute.
#pragma once
#include <cstdint>
#include <functional>

namespace platform::net {

struct TransferLimits {
  long reply_ms = 60000;
  long min_rate = 1024;  // bytes per second
};

// The limits of the settings.
TransferLimits transfer_limits();

// Milliseconds of a clock that only goes forward.
int64_t monotonic_ms();

// The pace of one body or listing from the moment it starts (monotonic_ms).
class DataPace {
 public:
  DataPace(const TransferLimits& limits, int64_t start_ms) : m_limits(limits), m_start(start_ms) {}
  // True when `bytes` brought by `now_ms` are behind the pace.
  bool too_slow(int64_t bytes, int64_t now_ms) const;

 private:
  TransferLimits m_limits;
  int64_t m_start;
};

// Runs one transfer of the library's handle `easy` on `multi` (which keeps
// connections between transfers): `waiting` is called at least every
// 100 ms, `keep_going` after each round; when it answers false the transfer
// ends with the library's time-out code.
int perform_waiting(void* easy, void* multi, const std::function<void()>& waiting,
                    const std::function<bool()>& keep_going);

}  // namespace platform::net
