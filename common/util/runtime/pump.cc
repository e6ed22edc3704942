// Pump-all and the blocking wait between passes.
#include "common/util/runtime/pump.h"

#include "platform/win/messages.h"

namespace pw = platform::win;

namespace yorb::runtime {

namespace {

enum class Took { Nothing, Message, Quit, Stopped };

// The hook's say, then translation and dispatch.
Took hand_on(const pw::MSG& m, const MessageHook& hook) {
  if (hook) {
    HookAnswer a = hook(m);
    if (a == HookAnswer::Stop) return Took::Stopped;
    if (a == HookAnswer::Handled) return Took::Message;
  }
  bool translated = pw::translate_message(m);
  pw::dispatch_message(m);
  // The character a key was translated into belongs to that key: it is
  // handed on with it, even when the key ended the wait.
  pw::MSG c;
  UINT char_msg = m.message == pw::WM_SYSKEYDOWN ? pw::WM_SYSCHAR : pw::WM_CHAR;
  if (translated && pw::peek_message(&c, m.hwnd, char_msg, char_msg, pw::PM_REMOVE)) return hand_on(c, hook);
  return Took::Message;
}

// Takes one waiting message and hands it on: the body both loops share.
Took take_one(const MessageHook& hook) {
  pw::MSG m;
  if (!pw::peek_message(&m, 0, 0, 0, pw::PM_REMOVE)) return Took::Nothing;
  if (m.message == pw::WM_QUIT) {
    // Taking the quit message must not lose it for the application's loop.
    pw::post_quit_message(static_cast<int>(m.wParam));
    return Took::Quit;
  }
  return hand_on(m, hook);
}

}  // namespace

PumpEnd pump_all(const MessageHook& hook) {
  for (;;) {
    switch (take_one(hook)) {
      case Took::Nothing: return PumpEnd::Empty;
      case Took::Quit: return PumpEnd::Quit;
      case Took::Stopped: return PumpEnd::Stopped;
      case Took::Message: break;
    }
  }
}

void wait_for_messages() { pw::wait_for_input(kWaitSliceMs); }

// The condition is looked at after every message: what it waited for may
// have come with one, and the keys typed ahead behind it belong to whoever
// reads after the wait, not to this loop.
bool pump_while_not(const std::function<bool()>& done, const MessageHook& hook) {
  while (!done()) {
    switch (take_one(hook)) {
      case Took::Nothing: wait_for_messages(); break;
      case Took::Quit: return false;
      case Took::Stopped:
      case Took::Message: break;
    }
  }
  return true;
}

}  // namespace yorb::runtime
