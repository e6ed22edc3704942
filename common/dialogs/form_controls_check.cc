/*
 * Checks, before a dialog opens, that each form-control class its template uses can supply a class
 * factory, and shows one message at the first that cannot.
 */
#include "common/dialogs/form_controls_check.h"

#include <set>
#include <string>

#include "common/util/message_box.h"
#include "platform/com/guid.h"
#include "platform/com/server.h"

namespace com = platform::com;

namespace yorb32 {

bool form_controls_ready(HWND owner, const char* caption, const platform::win::DialogTemplate& tmpl) {
  // A set, so a class used by several items is looked up once.
  std::set<std::string> classes;
  // A class name that begins with a brace is a class id; ordinary window classes such as buttons
  // are passed over.
  for (const auto& item : tmpl.items)
    if (!item.class_name.empty() && item.class_name[0] == '{') classes.insert(item.class_name);
  for (const std::string& name : classes) {
    auto clsid = com::parse_guid(name);
    com::ClassFactory* factory = nullptr;
    if (clsid && com::get_class_object(*clsid, &factory) == com::S_OK && factory) continue;
    std::string text = "「" + tmpl.caption + "」を開けません。\n" +
                       "入力コントロール YORBOLEC が登録されていません。\nインストールを行なって下さい。";
    OkMessageBox(owner, caption && *caption ? caption : tmpl.caption.c_str(), text.c_str());
    return false;
  }
  return true;
}

}  // namespace yorb32
