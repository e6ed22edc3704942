// The texts the file helpers show, and the two ways they show a text that
// names a path: a warning box, or the fatal end of the program.
#pragma once
#include <string>
#include <string_view>

#include "platform/win/types.h"

namespace yorb::file {

inline constexpr const char* kFileMissing = "ファイル[%s]が、\n有りません。";
inline constexpr const char* kCannotOpen = "ファイル[%s]を、\nオープン出来ません。";
inline constexpr const char* kCannotDelete = "ファイル[%s]を、\n削除出来ません。";
inline constexpr const char* kCannotClose = "ファイル[%s]を、\nクローズ出来ません。";
inline constexpr const char* kCannotWrite = "ファイル[%s]を、\n書き込み出来ません。";

// printf-style formatting into a string.
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

// `format` holds one %s for the path.
void warn_path(HWND owner, const char* caption, const char* format, std::string_view path);
[[noreturn]] void fatal_path(HWND owner, const char* caption, const char* format, std::string_view path);

// Lets the caller's windows breathe once during a long run (MessageQueue
// with the owner); its interrupt answer is not used by the file helpers.
void pump_messages(HWND owner);

// Runs an export's body; an exception becomes the export's failure result.
template <typename Result, typename Body>
Result guarded(Result on_exception, Body body) noexcept {
  try {
    return static_cast<Result>(body());
  } catch (...) {
    return on_exception;
  }
}

// A caller's text argument; null reads as the empty text.
inline std::string_view text_or_empty(const char* text) { return text ? std::string_view(text) : std::string_view(); }

}  // namespace yorb::file
