// Waiting1 to Waiting4: pumped waits for a flag in the caller's memory or
// for a WM_USER message.
#include <cstring>

#include "common/util/runtime/message_pump.h"
#include "common/util/runtime/pump.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace pw = platform::win;
using yorb::runtime::HookAnswer;

namespace {

// The message through which a window's pre-translation hook is reached.
constexpr UINT kForwardMsg = 0x037F;

}  // namespace

YORB_EXPORT void Waiting1(BYTE* flag) {
  if (!flag) return;
  yorb::runtime::pump_while_not([flag] { return (*flag & 1) == 0; });
}

YORB_EXPORT void Waiting2(void) {
  pw::MSG m;
  for (;;) {
    if (!pw::get_message(&m)) {
      // The application's loop must still end.
      pw::post_quit_message(static_cast<int>(m.wParam));
      return;
    }
    if (m.message == pw::WM_USER) return;
    pw::translate_message(m);
    pw::dispatch_message(m);
  }
}

namespace {

// The word may sit anywhere in a caller's packed record: read byte-wise.
bool word_is_zero(const WORD* word) {
  WORD value;
  std::memcpy(&value, static_cast<const void*>(word), sizeof value);
  return value == 0;
}

}  // namespace

YORB_EXPORT void Waiting3(WORD* word) {
  if (!word) return;
  yorb::runtime::pump_while_not([word] { return word_is_zero(word); });
}

YORB_EXPORT void Waiting4(HWND wnd, WORD* word) {
  if (!word) return;
  yorb::runtime::pump_while_not([word] { return word_is_zero(word); },
                                [wnd](const pw::MSG& m) {
                                  if (!pw::is_window(wnd)) return HookAnswer::Dispatch;
                                  LRESULT handled = pw::send_message(wnd, kForwardMsg, 0, reinterpret_cast<LPARAM>(&m));
                                  return handled ? HookAnswer::Handled : HookAnswer::Dispatch;
                                });
}
