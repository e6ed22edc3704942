// FileTimeStamp and FileTimeStampFTP: when a file was last written, as a
// local broken-down time. The remote time comes from one source only, the
// server's MDTM reply, which is universal time to the second; it is turned
// into local time like the local file's time, so both read the same for
// the same moment.
#include <fnmatch.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "common/comm/ftp.h"
#include "common/comm/ftp_call.h"
#include "common/util/date/today.h"
#include "platform/fs/paths.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"

namespace pw = platform::win;
namespace net = platform::net;

namespace {

constexpr unsigned long kStampTimeoutMs = 30000;

void fill_six(TmRecord* t, int32_t value) {
  t->tm_sec = t->tm_min = t->tm_hour = t->tm_mday = t->tm_mon = t->tm_year = value;
}


void app_box(const char* text) { pw::message_box(0, text, "Yorb32", pw::MB_OK); }

bool has_wildcard(std::string_view name) { return name.find_first_of("*?[") != std::string_view::npos; }

}  // namespace

YORB_EXPORT BOOL FileTimeStamp(HWND owner, const char* caption, const char* path, TmRecord* time) {
  auto native = platform::fs::to_native(path ? path : "");
  struct stat st {};
  if (!native || ::stat(native->c_str(), &st) != 0) {
    fill_six(time, !native || errno == ENOENT || errno == ENOTDIR ? 0 : 32767);
    return 0;
  }
  if (!yorb::date::to_tm_record(st.st_mtime, time)) {
    fill_six(time, 32767);
    return 0;
  }
  return 1;
}

YORB_EXPORT BOOL FileTimeStampFTP(HWND owner, const char* caption, const char* server, const char* folder,
                                  const char* name, const char* user, const char* password, TmRecord* time) {
  try {
    yorb::comm::FtpCall call(owner, false);
    switch (call.open("", kStampTimeoutMs)) {
      case kFtpDone: break;
      case kFtpNoSession: app_box("BAD SESSION"); return 0;
      case kFtpConnectTimeoutRefused: app_box("SetOption(Connect Timeout) fault"); return 0;
      case kFtpReceiveTimeoutRefused: app_box("SetOption(Receive Timeout) fault"); return 0;
      default: app_box("SetOption(Send Timeout) fault"); return 0;
    }
    std::string host;
    switch (yorb::comm::ftp_host_of(server ? server : "", &host)) {
      case kFtpDone: break;
      case kFtpNotUrl: pw::message_box(owner, "INVALID URL", "Yorb32", pw::MB_OK); return 0;
      default: app_box("INVALID URL"); return 0;
    }
    if (call.connect(host, user, password, 21, true) != kFtpDone) return 0;
    net::FtpSession& ftp = call.ftp();
    if (folder && *folder && ftp.set_current_directory(folder) != net::FtpResult::ok) {
      pw::message_box(owner, "SetCurrentDirectory fault 1", "FtpCopyDirectoryGet", pw::MB_OK);
      return 0;
    }
    // The first entry the server lists for the name (a pattern may match several).
    const std::string wanted = name ? name : "";
    std::string found;
    if (has_wildcard(wanted)) {
      auto first_match = [&](const net::FtpEntry& e) {
        if (fnmatch(wanted.c_str(), e.name.c_str(), FNM_PERIOD) == 0 && e.name.find('/') == std::string::npos)
          found = e.name;
        return found.empty();
      };
      net::FtpResult r = ftp.list(ftp.current_directory(), first_match);
      if (r != net::FtpResult::ok && r != net::FtpResult::stopped) return 0;
    } else {
      found = wanted;
    }
    if (found.empty()) return 0;
    std::optional<int64_t> seconds;
    if (ftp.modified_time(found, &seconds) != net::FtpResult::ok) return 0;
    if (!seconds) {
      // Found, but the server tells no time: nothing to convert.
      app_box("GetLastWriteTime() 661 ERR ");
      return 0;
    }
    TmRecord result = *time;
    if (!yorb::date::to_tm_record(*seconds, &result)) return 0;
    *time = result;
    return 1;
  } catch (...) {
    return 0;
  }
}
