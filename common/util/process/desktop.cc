// RemoteSession, YorbKeyboardStateSet and ShiftSet.
#include "common/util/process/desktop.h"

#include "platform/win/ime.h"
#include "platform/win/input.h"
#include "platform/win/keyboard.h"
#include "platform/win/messages.h"
#include "platform/win/system_metrics.h"

namespace pw = platform::win;

namespace {

// The conversion mode for an input kind, or -1 to change nothing.
long conversion_for(int kind) {
  switch (kind) {
    case 1:
      return -1;
    case 2:
      return pw::IME_CMODE_FULLSHAPE;
    case 3:
    case 9:
      return pw::IME_CMODE_NATIVE | pw::IME_CMODE_KATAKANA;
    case 4:
    case 10:
      return pw::IME_CMODE_NATIVE | pw::IME_CMODE_KATAKANA | pw::IME_CMODE_FULLSHAPE;
    case 5:
    case 6:
    case 7:
    case 8:
      return pw::IME_CMODE_NATIVE | pw::IME_CMODE_FULLSHAPE;
    default:
      return pw::IME_CMODE_NATIVE;
  }
}

}  // namespace

YORB_EXPORT int RemoteSession(void) { return pw::get_system_metrics(pw::SM_REMOTESESSION); }

YORB_EXPORT void YorbKeyboardStateSet(int vk, BYTE state) {
  // The state as of the last input sent, so that two calls in a row do not
  // toggle twice before the first press has been taken from the queue.
  const bool on = pw::get_async_key_state(vk) & 1;
  if (on == (state == 1)) return;
  pw::inject_key(static_cast<UINT>(vk), true);
  pw::inject_key(static_cast<UINT>(vk), false);
}

YORB_EXPORT void ShiftSet(HWND wnd, BYTE mode, int kind) {
  pw::ImeState ime;
  if (!pw::ime_state(wnd, &ime) || !ime.has_context) return;
  if (mode == 0) {
    if (ime.open) pw::ime_set_open(wnd, false);
    return;
  }
  if (mode != 1) return;
  const long wanted = conversion_for(kind);
  if (wanted < 0) return;
  if (!ime.open) pw::ime_set_open(wnd, true);
  DWORD conversion = 0, sentence = 0;
  pw::ime_get_conversion(wnd, &conversion, &sentence);
  pw::ime_set_conversion(wnd, static_cast<DWORD>(wanted) | (conversion & pw::IME_CMODE_ROMAN), sentence);
}
