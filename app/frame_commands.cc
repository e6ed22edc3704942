/*
 * Carries out the frame's calendar, printer set-up, help and version commands. The first two hand
 * values from the work area to the common dialogs, and the version box is built here from a
 * template. Help takes the longest path: HelpPath becomes a native path, an opener is chosen from
 * the settings or defaults to xdg-open, and a shell starts it in the background. A failure on the
 * way is formatted into MsgBuf and shown in a box.
 */
#include "app/frame_commands.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/dialog_calls.h"
#include "common/util/message_box.h"
#include "common/util/printer_settings/ini_settings.h"
#include "platform/fs/paths.h"
#include "platform/settings/settings.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialog.h"
#include "platform/win/messages.h"
#include "platform/win/styles.h"

extern char** environ;

namespace app4070 {

namespace win = platform::win;
namespace fs = std::filesystem;

void calendar_command(HWND frame, PCC* pcc) {
  Calendar(frame, pcc->MsgCaption, pcc->ColorTable);
}

void printer_setup_command(HWND frame, PCC* pcc) {
  // The hard copy writes its own orientation and paper into the same context, so the stored
  // settings are read again before the dialog works on them.
  GetIniFile(pcc->ProgramNoText, pcc->IniPath, &pcc->Print);
  PrinterInf(frame, pcc->IniPath, pcc->ProgramNoText, &pcc->Print);
}

namespace {

// Returns the first directory entry that passes the execute check, or an empty string. Empty PATH
// elements are skipped: "/usr/bin::/bin" tries two directories.
std::string find_on_path(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    size_t colon = dirs.find(':', start);
    std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!dir.empty()) {
      fs::path candidate = fs::path(dir) / program;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    // Tested after the piece was tried, so the last element, which has no colon behind it, is
    // searched too.
    if (colon == std::string::npos) return {};
    start = colon + 1;
  }
}

// Starts the opener on its own (the shell that starts it ends at once), so
// that the program goes on and no child is left behind.
bool open_detached(const std::string& opener, const std::string& file) {
  // The two strings after the script become $0 and $1. Quoted there, they are never parsed as
  // shell text, so a space or quote in a path stays part of it.
  const char* argv[] = {"/bin/sh", "-c", "\"$0\" \"$1\" >/dev/null 2>&1 </dev/null &", opener.c_str(), file.c_str(),
                        nullptr};
  pid_t pid = 0;
  // posix_spawn returns an error number rather than -1, hence the test against 0. Passing environ
  // gives the opener the session's variables.
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The status is the shell's, which ends with 0 once the opener is in the background; how the
  // opener itself fares is not known here.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

void help_command(HWND frame, PCC* pcc) {
  auto native = platform::fs::to_native(pcc->HelpPath);
  std::error_code ec;
  // The empty check guards the dereference, and the overload with ec returns false on an error
  // instead of throwing.
  if (!native || !fs::is_regular_file(*native, ec)) {
    std::snprintf(pcc->MsgBuf, sizeof pcc->MsgBuf, "ヘルプ ファイル %s が見つかりません。", pcc->HelpPath);
    OkMessageBox(frame, pcc->MsgCaption, pcc->MsgBuf);
    return;
  }
  // The desktop's opener: the one Browser uses.
  std::string named = platform::settings::get_or_empty("DesktopOpener");
  if (named.empty()) named = "xdg-open";
  // A name with a slash is taken as a path and used as it is; a bare name is searched for, and an
  // empty result means it was not found.
  std::string opener = named.find('/') != std::string::npos ? named : find_on_path(named.c_str());
  if (opener.empty() || !open_detached(opener, native->string())) {
    std::snprintf(pcc->MsgBuf, sizeof pcc->MsgBuf, "ヘルプを表示するプログラムを起動出来ません。(%s)", pcc->HelpPath);
    OkMessageBox(frame, pcc->MsgCaption, pcc->MsgBuf);
  }
}

// The template is rebuilt on each call, with its sizes in dialog units of the 9-point font.
void about_command(HWND owner) {
  win::DialogTemplate t;
  t.caption = "ﾊﾞｰｼﾞｮﾝ情報(4070)";
  t.style = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::DS_MODALFRAME;
  t.cx = 200;
  t.cy = 55;
  t.font_face = "ＭＳ Ｐゴシック";
  t.font_points = 9;
  // The program icon, the version line and OK.
  t.items.push_back({.class_name = win::kStaticClass, .id = -1, .x = 11, .y = 17, .cx = 20, .cy = 20, .text = "4070"});
  t.items.push_back(
      {.class_name = win::kStaticClass, .id = -1, .x = 40, .y = 10, .cx = 119, .cy = 8, .text = "4070 Version 1.0"});
  t.items.push_back({.class_name = win::kButtonClass, .id = win::IDOK, .x = 161, .y = 7, .cx = 32, .cy = 14,
                     .text = "OK", .style = win::WS_TABSTOP | win::BS_DEFPUSHBUTTON});
  win::dialog_box(t, owner, [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> { return std::nullopt; });
}

}  // namespace app4070
