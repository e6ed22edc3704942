// The clipboard: shared by every program of the user's session (a shared
// section, owner only), opened by one window (or thread) of one program at
// a time, holding plain text (CF_TEXT, Shift-JIS) and handle formats
// (CF_BITMAP). A handle names an object of the program that put it there,
// so handle formats are seen by that program only; emptying the clipboard
// anywhere releases them. A program that ends while it has the clipboard
// open leaves it closed. Failures set the last error (last_error.h).
// Tests make opening fail on purpose to reach the callers' error paths.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/win/types.h"

namespace platform::win {

// Fails while another thread, window or program has it open, or when a
// failure was injected. Opening again by the same window succeeds.
bool open_clipboard(HWND owner);
// False when the calling thread has not opened it.
bool close_clipboard();
// Only while open: drops every format; the opener's window becomes owner.
bool empty_clipboard();
// Only while open. Text is kept up to its first NUL (at most 4 MiB).
bool set_clipboard_text(const std::string& text);
bool set_clipboard_handle(UINT format, HANDLE32 handle);
// Only while open by the calling thread; nothing when the format is absent.
std::optional<std::string> get_clipboard_text();
HANDLE32 get_clipboard_handle(UINT format);
bool is_clipboard_format_available(UINT format);
HWND get_clipboard_owner();
HWND get_open_clipboard_window();

// Handle formats own their handle: when replaced or emptied it is handed to
// this function (the drawing layer deletes bitmaps).
void set_clipboard_release(std::function<void(UINT format, HANDLE32 handle)> release);

// The next `count` opens fail (-1: every open until reset_clipboard).
void fail_clipboard_open(int count);
// Empties and closes it (for every program of the session: tests have a
// section of their own) and clears injected failures.
void reset_clipboard();

}  // namespace platform::win
