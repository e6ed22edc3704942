// Spy and Dummy: the trace log on the drive table.
#include "common/util/runtime/trace_log.h"

#include <cstdio>
#include <ctime>

#include "common/util/date/clock.h"
#include "common/util/sysinfo/drive_letter.h"
#include "platform/fs/drives.h"
#include "platform/fs/paths.h"
#include "platform/proc/clock.h"
#include "platform/win/focus.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"

namespace pw = platform::win;

namespace {

// Resolves a leading "?" in the caller's buffer; without a fixed drive it
// stays, and opening then fails as it should.
void resolve_first_fixed(char* path) {
  if (path[0] != '?') return;
  if (BYTE letter = DriveLetter(platform::fs::DRIVE_FIXED)) path[0] = static_cast<char>(letter);
}

// Opens the trace file for appending; on failure tells the user (no beep)
// and returns null.
std::FILE* open_trace(char* path) {
  if (!path) return nullptr;
  resolve_first_fixed(path);
  std::FILE* f = nullptr;
  if (auto native = platform::fs::to_native(path)) f = std::fopen(native->c_str(), "ab");
  if (!f) {
    std::string text = std::string("デバック環境と違います。(") + path + ")";
    pw::message_box(pw::get_active_window(), text.c_str(), "Yorb32", pw::MB_OK | pw::MB_ICONSTOP);
  }
  return f;
}

}  // namespace

namespace yorb::runtime {

std::string trace_stamp(int month, int day, int hour, int minute, int second, uint32_t tick) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d:%02d:%02d:%10lu]", month, day, hour, minute, second,
                static_cast<unsigned long>(tick));
  return stamp;
}

}  // namespace yorb::runtime

YORB_EXPORT void Spy(char* path, const char* text) {
  std::FILE* f = open_trace(path);
  if (!f) return;
  std::tm now{};
  yorb::date::local_time(yorb::date::now_seconds(), &now);
  std::string line = yorb::runtime::trace_stamp(now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec,
                                                platform::proc::tick_count());
  if (text) line += text;
  line += "\r\n";
  std::fwrite(line.data(), 1, line.size(), f);
  std::fclose(f);
}

YORB_EXPORT void Dummy(char* path, const char*) {
  if (std::FILE* f = open_trace(path)) std::fclose(f);
}
