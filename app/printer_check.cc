// Whether the program's printer setting names a declared printer, asked
// before the print, preview and hard-copy commands so that a machine
// without a printer gets a word and the form back, not the printer call's
// fatal end.
#include <cstdio>
#include <string>
#include <vector>

#include "app/print_commands.h"
#include "common/util/message_box.h"
#include "platform/print/printers.h"
#include "platform/profile/profile.h"
#include "platform/profile/win_ini.h"

namespace app4070 {

bool printer_declared(HWND owner, PCC* pcc) {
  char setting[80] = {};
  platform::profile::get_private_profile_string(pcc->ProgramNoText, "printer", "", setting, sizeof setting,
                                                pcc->IniPath);
  // "device,driver,port": empty parts do not count.
  std::vector<std::string> parts;
  for (auto& part : platform::profile::split_device_line(setting))
    if (!part.empty()) parts.push_back(part);
  if (parts.size() < 3) {
    OkMessageBox(owner, pcc->MsgCaption, "印刷装置が設定されていません。\nメニューの「印刷装置」で選んで下さい。");
    return false;
  }
  if (!platform::print::open_printer(parts[0])) {
    std::snprintf(pcc->MsgBuf, sizeof pcc->MsgBuf,
                  "印刷装置[%s]が見つかりません。\nメニューの「印刷装置」で選んで下さい。", parts[0].c_str());
    OkMessageBox(owner, pcc->MsgCaption, pcc->MsgBuf);
    return false;
  }
  return true;
}

}  // namespace app4070
