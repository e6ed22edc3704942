/*
 * Gives the folder copy its single steps, on the local disk and on the open FTP session, and turns
 * most failures into a box or a plain false. The remote steps share one state, the session's
 * current folder: change_to_root sets the starting point and walk_remote_folder moves on from
 * there, so their order matters. Listed names must pass safe_listed_name before they become local
 * paths. After a failed transfer, set_transfer_error leaves the error that the retry box then puts
 * into words.
 */
#include "common/comm/ftp_folder_steps.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "common/util/runtime/last_error.h"
#include "common/util/text/sjis_scan.h"
#include "platform/fs/drives.h"
#include "platform/fs/paths.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"

namespace pw = platform::win;
namespace net = platform::net;

namespace yorb::comm {

bool ensure_local_folder(std::string_view win_path) {
  auto native = platform::fs::to_native(win_path);
  if (!native) return false;
  std::error_code ec;
  if (std::filesystem::is_directory(*native, ec)) {
    // Only a folder that already exists becomes current; one created below does not.
    platform::fs::drives().set_current_directory(std::string(win_path));
    return true;
  }
  // Makes the last part only, so the parent must exist. The process umask narrows the 0777.
  return ::mkdir(native->c_str(), 0777) == 0;
}

bool is_local_link(std::string_view win_path) {
  auto native = platform::fs::to_native(win_path);
  std::error_code ec;
  // A path with no native form, or one that cannot be examined, answers false.
  return native && std::filesystem::is_symlink(*native, ec);
}

void stop_box(HWND owner, const char* caption, const std::string& text) {
  pw::message_box(owner, text.c_str(), caption, pw::MB_OK | pw::MB_ICONSTOP);
}

bool change_to_root(HWND owner, net::FtpSession& ftp, const char* failure_text) {
  if (ftp.set_current_directory("/") == net::FtpResult::ok) return true;
  stop_box(owner, "Yorb32", failure_text);
  return false;
}

// Moves relative to the current folder, so callers go to the root first. "/a//b" gives the parts
// "", "a", "" and "b"; the empty ones are skipped.
bool walk_remote_folder(HWND owner, net::FtpSession& ftp, std::string_view remote, const char* failure_format) {
  while (!remote.empty()) {
    size_t slash = remote.find('/');
    std::string part(remote.substr(0, slash));
    remote = slash == std::string_view::npos ? std::string_view() : remote.substr(slash + 1);
    if (part.empty()) continue;
    // Entering is tried first, so an existing folder is not created again.
    if (ftp.set_current_directory(part) == net::FtpResult::ok) continue;
    // Going on past a part that failed would make the rest somewhere else.
    if (ftp.create_directory(part) != net::FtpResult::ok || ftp.set_current_directory(part) != net::FtpResult::ok) {
      char text[1024];
      std::snprintf(text, sizeof text, failure_format, part.c_str());
      stop_box(owner, "Yorb32", text);
      return false;
    }
  }
  return true;
}

bool safe_listed_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The bytes must be unsigned: as signed values those from 0x80 up would be negative, fall below
  // 0x20 and rule out Japanese names.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return false;
  // A byte test is enough here, since ':' (0x3A) lies below the range of Shift-JIS second bytes,
  // which begins at 0x40.
  if (name.size() >= 2 && name[1] == ':') return false;
  // '/' never appears inside a Shift-JIS character; '\' bytes may be trail
  // bytes, so only whole characters count.
  if (name.find('/') != std::string_view::npos) return false;
  // The bytes 0x95 0x5C form one character and pass, while "a\b" is refused.
  return yorb::text::find_single_byte(name, '\\') == std::string_view::npos;
}

void set_transfer_error(net::FtpResult result) {
  using namespace yorb::runtime;
  switch (result) {
    case net::FtpResult::refused: set_last_error(ERROR_FILE_NOT_FOUND); break;
    // Our own refusal: nothing reached the server.
    case net::FtpResult::bad_name: set_last_error(ERROR_INVALID_PARAMETER); break;
    case net::FtpResult::local_error: set_last_error(ERROR_ACCESS_DENIED); break;
    // Results without a case of their own all read as a general failure.
    default: set_last_error(ERROR_GEN_FAILURE); break;
  }
}

}  // namespace yorb::comm
