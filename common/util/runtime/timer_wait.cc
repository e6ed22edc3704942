// Timer: a pumped pause on a window timer whose state is kept in the
// owner's window property "IOCSTimer".
#include <cstring>
#include <ctime>
#include <random>

#include "common/util/message_box.h"
#include "common/util/runtime/message_pump.h"
#include "common/util/runtime/pump.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "platform/win/properties.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"

namespace pw = platform::win;

namespace {

constexpr const char* kTimerProp = "IOCSTimer";
// What the timer procedure leaves in the property once it has fired.
constexpr uintptr_t kFired = 2;

// A fresh id from 1 to 32767 that is neither an absent property (0) nor
// the fired mark (2).
UINT_PTR draw_timer_id() {
  static std::minstd_rand generator(static_cast<unsigned>(std::time(nullptr)));
  for (;;) {
    UINT_PTR id = generator() % 32768;
    if (id != 0 && id != kFired) return id;
  }
}

void timer_fired(HWND wnd, UINT, UINT_PTR id, DWORD) {
  pw::kill_timer(wnd, id);
  pw::set_prop(wnd, kTimerProp, kFired);
}

}  // namespace

YORB_EXPORT void Timer(HWND owner, const char* caption, char* msg_buf, WORD ms) {
  const UINT_PTR id = draw_timer_id();
  pw::set_prop(owner, kTimerProp, id);
  UINT_PTR started = pw::set_timer(owner, id, ms, timer_fired);
  if ((started & 0xFFFF) == 0) {
    static const char kTooMany[] = "Too many Timer";
    if (msg_buf) {
      std::memcpy(msg_buf, kTooMany, sizeof kTooMany);
      OkMessageBox(owner, caption, msg_buf);
    } else {
      OkMessageBox(owner, caption, kTooMany);
    }
    return;
  }
  for (;;) {
    uintptr_t seen = pw::get_prop(owner, kTimerProp);
    if (seen == 0) {
      pw::kill_timer(owner, started);
      pw::message_box(pw::is_window(owner) ? owner : 0, "GetProp Fault", "TimerProc() in IOCS",
                      pw::MB_OK | pw::MB_ICONEXCLAMATION);
      return;
    }
    if (yorb::runtime::pump_all() == yorb::runtime::PumpEnd::Quit) {
      pw::kill_timer(owner, started);
      return;
    }
    // The value read before the pass decides, as a wait that has just ended
    // still lets the messages of its last moment through.
    if (seen != id) return;
    if (pw::get_prop(owner, kTimerProp) == id) yorb::runtime::wait_for_messages();
  }
}
