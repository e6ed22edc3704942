// Message texts of the file helpers.
#include "common/util/file/file_messages.h"

#include <cstdarg>
#include <cstdio>

#include "common/util/message_box.h"
#include "common/util/runtime/message_pump.h"

namespace yorb::file {

// Turns printf-style arguments into strings and shows texts that name a path. format_text measures
// the result with one vsnprintf call and fills it with a second; with_path uses it for both the
// warning and the fatal box.
std::string format_text(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // Measuring uses up args, so the filling pass needs its own copy.
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<size_t>(n));
    std::vsnprintf(out.data(), out.size() + 1, format, again);
  }
  va_end(again);
  return out;
}

namespace {

std::string with_path(const char* format, std::string_view path) {
  // A string_view need not end in a null, which %s relies on.
  std::string p(path);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  return format_text(format, p.c_str());
#pragma GCC diagnostic pop
}

}  // namespace

void warn_path(HWND owner, const char* caption, const char* format, std::string_view path) {
  OkMessageBox(owner, caption, with_path(format, path).c_str());
}

void fatal_path(HWND owner, const char* caption, const char* format, std::string_view path) {
  AbnormalEndMessageBox(owner, caption, with_path(format, path).c_str());
}

void pump_messages(HWND owner) {
  MessageQueue(owner);
}

}  // namespace yorb::file
