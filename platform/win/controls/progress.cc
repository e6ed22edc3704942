// Progress bars: a range, a position and a step.
#include <algorithm>
#include <memory>

#include "platform/win/controls/controls.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace platform::win::detail {
namespace {

// Keeps a position inside a range and repaints only when a message needs it. Messages that move
// the bar break out of the switch to a common end that repaints on a change and returns the old
// position; the others return their own answer directly.
struct ProgressState {
  int low = 0;
  int high = 100;
  int pos = 0;
  int step = 10;
};

LRESULT packed_range(const ProgressState& s) {
  // Each limit is cut to 16 bits; PBM_GETRANGE with a PBRANGE gives the full values.
  return MAKELONG(static_cast<WORD>(s.low), static_cast<WORD>(s.high));
}

}  // namespace

LRESULT progress_proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto s = control_state<ProgressState>(wnd, msg);
  if (!s) return def_window_proc(wnd, msg, wp, lp);
  if (msg == WM_CREATE) return 0;
  int old = s->pos;
  // std::clamp needs an upper bound not below the lower one, so a reversed range such as 50 to 10
  // pins the position at 50.
  auto clamp = [&](long v) { return static_cast<int>(std::clamp<long>(v, s->low, std::max(s->low, s->high))); };
  switch (msg) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      LRESULT previous = packed_range(*s);
      if (msg == PBM_SETRANGE) {
        s->low = LOWORD(static_cast<uintptr_t>(lp));
        s->high = HIWORD(static_cast<uintptr_t>(lp));
      } else {
        s->low = static_cast<int>(wp);
        s->high = static_cast<int>(lp);
      }
      // The old position may lie outside the new range: 80 becomes 50 when the range shrinks to
      // 0..50.
      s->pos = clamp(s->pos);
      invalidate(wnd);
      return previous;
    }
    case PBM_SETPOS:
      s->pos = clamp(static_cast<int>(wp));
      break;
    case PBM_DELTAPOS:
      s->pos = clamp(static_cast<long>(s->pos) + static_cast<int>(wp));
      break;
    case PBM_SETSTEP: {
      int previous = s->step;
      s->step = static_cast<int>(wp);
      return previous;
    }
    case PBM_STEPIT:
      // Past either end the bar starts over from the other one.
      s->pos += s->step;
      if (s->pos > s->high) s->pos = s->low;
      if (s->pos < s->low) s->pos = s->high;
      break;
    case PBM_GETRANGE:
      if (lp) *reinterpret_cast<PBRANGE*>(lp) = {s->low, s->high};
      // `wp` picks which limit is returned, whether or not the structure is filled.
      return wp ? s->low : s->high;
    case PBM_GETPOS:
      return s->pos;
    case WM_GETDLGCODE:
      return 0;
    default:
      return def_window_proc(wnd, msg, wp, lp);
  }
  if (s->pos != old) invalidate(wnd);
  return old;
}

}  // namespace platform::win::detail
