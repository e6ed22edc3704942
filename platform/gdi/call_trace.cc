// The drawing-call log.
#include "platform/gdi/call_trace.h"

#include <cstdarg>
#include <cstdio>

#include "platform/gdi/internal.h"

namespace platform::gdi {
namespace {

// Not owned: the caller keeps the vector alive until set_call_trace replaces it; the table mutex
// guards the pointer.
std::vector<std::string>* g_log = nullptr;

}  // namespace

void set_call_trace(std::vector<std::string>* log) {
  detail::Lock lock(detail::table().mutex);
  g_log = log;
}

void trace_call(const char* format, ...) {
  detail::Lock lock(detail::table().mutex);
  if (!g_log) return;
  // vsnprintf truncates here, so a logged line holds at most 511 bytes.
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  g_log->emplace_back(line);
}

}  // namespace platform::gdi
