// PostingMsg and SendingMsg over the window system's top-level windows.
#include "common/util/process/window_message.h"

#include <string>

#include "common/util/text/sjis_scan.h"
#include "platform/win/message_queue.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"

namespace pw = platform::win;

namespace {

// The first window that qualifies, else 0.
HWND find_by_title_part(const char* title_part) {
  std::string_view wanted = yorb::text::view_of(title_part);
  if (wanted.empty()) return 0;
  for (HWND h : pw::top_level_windows()) {
    if (pw::get_owner(h) || pw::get_parent(h) || !pw::is_window_visible(h)) continue;
    const std::string title = pw::get_window_text(h);
    if (!title.empty() && yorb::text::find_chars(title, wanted) != std::string::npos) return h;
  }
  return 0;
}

// Whether the window belongs to the calling thread. The window system has
// no query for a window's thread, but it starts timers only on the calling
// thread's own windows; the probe's timer is stopped again at once.
bool same_thread(HWND wnd) {
  constexpr UINT_PTR kProbeId = 0x7FFFFFF0;
  if (!pw::set_timer(wnd, kProbeId, 0x7FFFFFFF)) return false;
  pw::kill_timer(wnd, kProbeId);
  return true;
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
  if (same_thread(target))
    pw::send_message(target, msg, wparam, lparam);
  else
    pw::post_message(target, msg, wparam, lparam);
  return 0;
}
