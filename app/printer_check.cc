// Whether the program's printer setting can print, asked before the print,
// preview and hard-copy commands so that a setting the printer call would
// refuse (no printer, a re-declared printer, a port gone) gets a word and
// the form back, not the printer call's fatal end.
#include <cstdio>
#include <string>
#include <vector>

#include "app/print_commands.h"
#include "common/util/message_box.h"
#include "platform/print/printer_dc.h"
#include "platform/print/printers.h"
#include "platform/profile/profile.h"
#include "platform/profile/win_ini.h"

namespace app4070 {
namespace {

namespace pp = platform::print;

constexpr const char* kChoose = "\nメニューの「印刷装置」で選んで下さい。";

void say(HWND owner, PCC* pcc, const std::string& text) {
  std::snprintf(pcc->MsgBuf, sizeof pcc->MsgBuf, "%s%s", text.c_str(), kChoose);
  OkMessageBox(owner, pcc->MsgCaption, pcc->MsgBuf);
}

}  // namespace

bool printer_usable(HWND owner, PCC* pcc) {
  char setting[80] = {};
  platform::profile::get_private_profile_string(pcc->ProgramNoText, "printer", "", setting, sizeof setting,
                                                pcc->IniPath);
  // "device,driver,port": empty parts do not count.
  std::vector<std::string> parts;
  for (auto& part : platform::profile::split_device_line(setting))
    if (!part.empty()) parts.push_back(part);
  if (parts.size() < 3) {
    say(owner, pcc, "印刷装置が設定されていません。");
    return false;
  }
  const std::string &device = parts[0], &driver = parts[1], &port = parts[2];
  switch (pp::check_setting(driver, device, port)) {
    case pp::SettingFault::None:
      return true;
    case pp::SettingFault::NotDeclared:
      say(owner, pcc, "印刷装置[" + device + "]が見つかりません。");
      return false;
    case pp::SettingFault::OtherDriver:
      say(owner, pcc,
          "印刷装置[" + device + "]のドライバ[" + driver + "]は、\n宣言[" + pp::open_printer(device)->driver +
              "]と違います。");
      return false;
    case pp::SettingFault::PortUnreachable:
      say(owner, pcc, "印刷装置[" + device + "]の出力先[" + port + "]が、\n使えません。");
      return false;
  }
  return false;
}

}  // namespace app4070
