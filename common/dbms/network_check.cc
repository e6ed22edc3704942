// The file-server check with its retries and questions.
#include "common/dbms/network_check.h"

#include <cstdio>
#include <string>

#include "common/dbms/env.h"
#include "common/util/message_box.h"
#include "common/util/text/sjis_scan.h"
#include "platform/settings/settings.h"
#include "platform/win/messages.h"

namespace {

// Tries to open the server part of a path up to eleven times, looking the configured file server
// up before the first attempt and between attempts. Success returns 0 at once; running out of
// attempts or a cancel leads to the abnormal end.
constexpr std::size_t kMessageRoom = 512;
constexpr int kAttempts = 11;

// The first backslash character at or after byte `from`; a trail byte 0x5C
// of a double-byte character is never taken for one.
std::size_t find_backslash(const std::string& s, std::size_t from) {
  // Scans from the start even when `from` is larger, since lead and trail bytes can only be told
  // apart in sequence.
  for (yorb::text::SjisScanner scan(s); !scan.done(); scan.next())
    if (scan.pos() >= from && !scan.is_double() && scan.first() == '\\') return scan.pos();
  return std::string::npos;
}

void resolve_file_server() {
  std::string server = platform::settings::get_or_empty("FileServerName");
  if (!server.empty()) dbms::env().resolve_ipv4(server, nullptr);
}

}  // namespace

YORB_EXPORT int32_t NetworkCheck(HWND owner, const char* caption, char* message, uint8_t drive, const char* path) {
  if (drive == 0) return 0;
  static thread_local char fallback[kMessageRoom];
  char* buf = message ? message : fallback;
  const std::size_t room = message ? kMessageRoom : sizeof fallback;

  const std::string full = path ? path : "";
  std::string remote = full;
  // Starting at 2 skips the leading pair: "\\srv\share\f" is cut at 5, leaving "\\srv".
  std::size_t cut = find_backslash(full, 2);
  if (cut != std::string::npos) {
    remote = full.substr(0, cut);
  } else {
    std::snprintf(buf, room, "コンピュータ名(%s)が不正です。)", full.c_str());
    OkMessageBox(owner, caption, buf);
  }
  resolve_file_server();

  int last_error = 0;
  for (int attempt = 1;; ++attempt) {
    last_error = dbms::env().open_network_resource(remote);
    if (last_error == 0) return 0;
    if (attempt == kAttempts) break;
    // The first failure is retried silently; failures 2 to 10 ask, and the eleventh has already
    // left the loop.
    if (attempt >= 2) {
      std::snprintf(buf, room, "サーバーに再接続します。(GetLastError()=%d)", last_error);
      if (OkCancelMessageBox(owner, caption, buf, 0) == platform::win::IDCANCEL) break;
    }
    resolve_file_server();
    resolve_file_server();
    dbms::env().file_exists(full);
  }
  std::snprintf(buf, room, "サーバーに接続出来ません。(GetLastError()=%d)", last_error);
  // Must not return, as no return value follows.
  AbnormalEndMessageBox(owner, caption, buf);
}
