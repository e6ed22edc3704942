// Pump-all and the blocking wait between passes.
#include "common/util/runtime/pump.h"

#include "platform/win/messages.h"

namespace pw = platform::win;

namespace yorb::runtime {

PumpEnd pump_all(const MessageHook& hook) {
  pw::MSG m;
  while (pw::peek_message(&m, 0, 0, 0, pw::PM_REMOVE)) {
    if (m.message == pw::WM_QUIT) {
      // Taking the quit message must not lose it for the application's loop.
      pw::post_quit_message(static_cast<int>(m.wParam));
      return PumpEnd::Quit;
    }
    if (hook) {
      HookAnswer a = hook(m);
      if (a == HookAnswer::Stop) return PumpEnd::Stopped;
      if (a == HookAnswer::Handled) continue;
    }
    pw::translate_message(m);
    pw::dispatch_message(m);
  }
  return PumpEnd::Empty;
}

void wait_for_messages() { pw::wait_for_input(kWaitSliceMs); }

bool pump_while_not(const std::function<bool()>& done, const MessageHook& hook) {
  while (!done()) {
    if (pump_all(hook) == PumpEnd::Quit) return false;
    if (!done()) wait_for_messages();
  }
  return true;
}

}  // namespace yorb::runtime
