// FtpCopyDirectory: a folder tree up to or down from the server over one
// connection, a progress box per folder level.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/comm/ftp.h"
#include "common/comm/ftp_call.h"
#include "common/comm/ftp_folder_copy.h"
#include "common/comm/ftp_folder_steps.h"
#include "common/comm/ftp_target.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"

namespace pw = platform::win;

namespace {

constexpr unsigned long kFolderTimeoutMs = 30000;

// Application boxes: no owner, the default caption.
void app_box(const char* text) { pw::message_box(0, text, "Yorb32", pw::MB_OK); }

// Hands the code back unchanged, so a caller can show the box and return in one statement. A
// failed connection (6) falls to the default and shows no box here.
BYTE report(HWND owner, BYTE code) {
  switch (code) {
    case kFtpNoSession: app_box("BAD SESSION"); break;
    case kFtpConnectTimeoutRefused: app_box("SetOption(Connect Timeout) fault"); break;
    case kFtpReceiveTimeoutRefused: app_box("SetOption(Recive Timeout) fault"); break;
    case kFtpSendTimeoutRefused: app_box("SetOption(Send Timeout) fault"); break;
    case kFtpNotFtpUrl: app_box("INVALID URL"); break;
    case kFtpNotUrl: pw::message_box(owner, "INVALID URL", "Yorb32", pw::MB_OK); break;
    default: break;
  }
  return code;
}

}  // namespace

YORB_EXPORT BYTE FtpCopyDirectory(HWND owner, HostPortRecord* record, const char* server, const char* remote_dir,
                                  const char* local_dir, BYTE mode, const char* user, const char* password,
                                  BYTE passive, BYTE progress) {
  using namespace yorb::comm;
  try {
    // Resolved inside the try block, so an exception from here also ends as 8 or 9 instead of
    // reaching the caller.
    FtpTarget target = resolve_ftp_target(record, server);
    const std::string local = local_dir ? local_dir : "";
    const std::string remote = remote_dir ? remote_dir : "";
    // Lives until the function returns, so each return below closes the session and puts the
    // cursor back.
    FtpCall call(owner, true);
    if (BYTE code = call.open("", kFolderTimeoutMs)) return report(owner, code);
    if (!ensure_local_folder(local)) stop_box(owner, "販売管理", "Make Directroy(lpLocalDir)が失敗しました。1");
    // In active mode the record's port is not used; 0 is passed in its place.
    if (BYTE code = call.connect(target.host, user, password, passive ? target.ftp_port : 0, passive != 0))
      return report(owner, code);
    // A step that fails ends the copy: nothing partial is reported as done.
    const BYTE failed = mode == 1 ? kFtpUploadFailed : kFtpDownloadFailed;
    // This second test decides whether the copy goes on. It also makes current a folder that the
    // first call has just created, since that call returns straight after creating it.
    if (!ensure_local_folder(local)) {
      stop_box(owner, "Yorb32", "Make Directroy(lpLocalDir)が失敗しました。2");
      return failed;
    }
    // The walk moves step by step from the current folder, so it has to start at the root. Going
    // back to the root afterwards lets the copy take `remote` from there again. For "data/in" the
    // walk enters "data", then "in", creating what is missing, and this happens in each mode.
    if (!change_to_root(owner, call.ftp(), "SetCreateDirectory(root)が失敗しました。1") ||
        !walk_remote_folder(owner, call.ftp(), remote, "CreateDirectory(cServerDir[%s])が失敗しました。2") ||
        !change_to_root(owner, call.ftp(), "SetCreateDirectory(root)が失敗しました。3"))
      return failed;
    // Modes other than 1 and 2 leave this at whole and so end with 0 after the folder steps above.
    FolderCopy copied = FolderCopy::whole;
    if (mode == 1) copied = copy_folder_up(owner, remote, local, call.ftp(), progress != 0);
    if (mode == 2) copied = copy_folder_down(owner, remote, local, call.ftp(), progress != 0);
    // Partial and failed give the same code; the caller can tell them apart only by the boxes
    // shown.
    if (copied != FolderCopy::whole) return failed;
    return kFtpDone;
  } catch (...) {
    // Nothing of the transfer layer leaves the call; what was copied stays.
    return mode == 1 ? kFtpUploadFailed : kFtpDownloadFailed;
  }
}
