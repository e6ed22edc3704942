// PostingMsg and SendingMsg over the top-level windows of every program of
// the session (the window system's own desktop table).
#include "common/util/process/window_message.h"

#include <string>

#include "common/util/text/sjis_scan.h"
#include "platform/win/desktop.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"

namespace pw = platform::win;

namespace {

// The first window that qualifies, else 0.
HWND find_by_title_part(const char* title_part) {
  std::string_view wanted = yorb::text::view_of(title_part);
  if (wanted.empty()) return 0;
  for (HWND h : pw::desktop_windows()) {
    if (pw::get_owner(h) || pw::get_parent(h) || !pw::is_window_visible(h)) continue;
    const std::string title = pw::get_window_text(h);
    if (!title.empty() && yorb::text::find_chars(title, wanted) != std::string::npos) return h;
  }
  return 0;
}

}  // namespace

YORB_EXPORT BYTE PostingMsg(const char* title_part, UINT msg, WORD wparam, LONG lparam) {
  HWND target = find_by_title_part(title_part);
  if (!target) return 1;
  pw::post_message(target, msg, wparam, lparam);
  return 0;
}

YORB_EXPORT BYTE SendingMsg(const char* title_part, UINT msg, WORD wparam, LONG lparam) {
  HWND target = find_by_title_part(title_part);
  if (!target) return 1;
  // A program that never answers must not hang the caller: the send gives
  // up after the window system's send time-out.
  pw::send_message_timeout(target, msg, wparam, lparam, pw::default_send_timeout());
  return 0;
}
