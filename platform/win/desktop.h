// The user's desktop: the top-level windows of every program of the
// session (this process's and the other programs' of the suite), found
// through the window system's own shared table, and sends that do not
// wait for ever.
//
// A window of another program is reached by its handle: is_window,
// get_window_text, get_class_name, get_owner, get_parent, get_window_long
// (styles), is_window_visible and is_window_enabled read what that program
// published; post_message queues the message in its queue; send_message
// and send_message_timeout wait for its answer; show_window and
// set_foreground_window are carried out by the owning program (focus and
// set_active_window stay with the calling thread's windows). Messages go
// as values: a message whose parameters point at memory (text, records,
// the controls' buffers) is refused. Windows of a program that has ended
// vanish from every look-up.
#pragma once
#include <vector>

#include "platform/win/types.h"

namespace platform::win {

// Top-level windows of every program of the session, frontmost first.
// This process's keep their own order among them.
std::vector<HWND> desktop_windows();

// The id of the process that owns the window; 0 when it is no window.
DWORD get_window_process_id(HWND wnd);

// How long send_message waits for another program (ms). The default is
// kDefaultSendTimeout; reset_window_system() puts it back.
inline constexpr DWORD kDefaultSendTimeout = 5000;
void set_default_send_timeout(DWORD timeout_ms);
DWORD default_send_timeout();

}  // namespace platform::win
