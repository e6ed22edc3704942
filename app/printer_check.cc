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
#include "platform/print/printer_setting_text.h"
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
  pp::PrinterSettingText setting = pp::read_printer_setting(pcc->IniPath, pcc->ProgramNoText);
  // Cut to its room the setting would name another printer or folder.
  if (!setting.fits()) {
    char text[160];
    std::snprintf(text, sizeof text, "印刷装置の設定が%zuバイトで、長過ぎます。\n(%zuバイトまで)", setting.text.size(),
                  pp::kPrinterSettingMax);
    say(owner, pcc, text);
    return false;
  }
  // "device,driver,port": empty parts do not count.
  std::vector<std::string> parts;
  for (auto& part : platform::profile::split_device_line(setting.text))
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
