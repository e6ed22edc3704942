// SetClipboardText, GetClipboardText and EditBoxCheck.
#include "common/util/process/clipboard_text.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/util/text/sjis_scan.h"
#include "platform/win/clipboard.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"

namespace pw = platform::win;

namespace yorb::process {

void copy_bounded(const char* text, char* out, size_t room) {
  if (!out || room == 0) return;
  std::string_view t = text::view_of(text);
  size_t n = text::boundary_at_or_before(t, std::min(t.size(), room - 1));
  std::memmove(out, t.data(), n);
  out[n] = '\0';
}

}  // namespace yorb::process

YORB_EXPORT void SetClipboardText(HWND owner, const char* text) {
  std::string_view t = yorb::text::view_of(text);
  std::string block(t.substr(0, yorb::text::boundary_at_or_before(t, std::min(t.size(), kClipboardTextSize - 1))));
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
    yorb::process::copy_bounded(text->c_str(), buffer, kClipboardTextSize);
  } else {
    pw::message_box(owner, "hText NULL", "1", pw::MB_OK);
  }
  return pw::close_clipboard() ? TRUE : FALSE;
}

YORB_EXPORT void EditBoxCheck(const char* text, DWORD, DWORD, DWORD, DWORD, char* out) {
  yorb::process::copy_bounded(text, out, kClipboardTextSize);
}
