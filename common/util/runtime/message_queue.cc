// MessageQueue: one pass over the queue, watching for the interrupt command.
#include "common/util/runtime/message_pump.h"
#include "common/util/runtime/pump.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace pw = platform::win;
using yorb::runtime::HookAnswer;

namespace {

// The command a progress window's owner is sent to break off its work.
constexpr WPARAM kInterruptCommand = 64;

}  // namespace

YORB_EXPORT BOOL MessageQueue(HWND owner) {
  auto end = yorb::runtime::pump_all([owner](const pw::MSG& m) {
    if (owner && m.message == pw::WM_COMMAND && m.wParam == kInterruptCommand) return HookAnswer::Stop;
    return HookAnswer::Dispatch;
  });
  if (end != yorb::runtime::PumpEnd::Stopped) return FALSE;
  pw::enable_window(owner, true);
  return TRUE;
}
