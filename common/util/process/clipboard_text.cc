// SetClipboardText, GetClipboardText and EditBoxCheck.
#include "common/util/process/clipboard_text.h"

#include <string>

#include "common/util/runtime/bounded_copy.h"
#include "common/util/text/sjis_scan.h"
#include "platform/win/clipboard.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"

namespace pw = platform::win;

// Moves bounded text between callers and the clipboard. Both clipboard functions bracket their
// work with open and close, and leave early only when opening failed and there is nothing to
// close. EditBoxCheck applies the same size limit without touching the clipboard.
YORB_EXPORT void SetClipboardText(HWND owner, const char* text) {
  const std::string block(yorb::runtime::cut_to(yorb::text::view_of(text), kClipboardTextSize - 1));
  if (!pw::open_clipboard(owner)) return;
  pw::empty_clipboard();
  pw::set_clipboard_text(block);
  pw::close_clipboard();
}

YORB_EXPORT BOOL GetClipboardText(HWND owner, char* buffer) {
  if (!pw::open_clipboard(owner)) {
    pw::message_box(owner, "OpenClipboard() fault", "1", pw::MB_OK);
    return FALSE;
  }
  if (auto text = pw::get_clipboard_text()) {
    yorb::runtime::copy_bounded(*text, buffer, kClipboardTextSize);
  } else {
    // Carries on to the close below, so a clipboard without text can still return TRUE.
    pw::message_box(owner, "hText NULL", "1", pw::MB_OK);
  }
  return pw::close_clipboard() ? TRUE : FALSE;
}

YORB_EXPORT void EditBoxCheck(const char* text, DWORD, DWORD, DWORD, DWORD, char* out) {
  yorb::runtime::copy_bounded(yorb::text::view_of(text), out, kClipboardTextSize);
}
