// IdIn: a client id typed over the caller's preset.
#include <cstring>
#include <string>

#include "common/dialogs/field_dialog_parts.h"
#include "common/dialogs/field_dialogs.h"
#include "common/util/message_box.h"
#include "platform/codepage/sjis.h"
#include "platform/win/controls/controls.h"
#include "platform/win/focus.h"
#include "platform/win/keys.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"

namespace pw = platform::win;

namespace yorb32 {
namespace {

constexpr int kEntryStart = 113;
// The same bits as in kGuideKeys, where 16 goes with Home and 64 with Escape.
constexpr WORD kEnding = 16, kCanItem = 64;

pw::DialogTemplate id_in_template() {
  pw::DialogTemplate t = field_dialog_template("クライアント指定", 156, 30);
  t.items = {field_label(2001, 2, 7, 36, 12, ""), field_input(3001, 38, 7, 84, 12),
             {.class_name = pw::kButtonClass, .id = 1010, .x = 124, .y = 15, .cx = 28, .cy = 14, .text = "閉じる",
              .style = pw::WS_TABSTOP | pw::BS_PUSHBUTTON},
             {.class_name = pw::kButtonClass, .id = 1026, .x = 124, .y = 2, .cx = 28, .cy = 11, .text = "設定",
              .style = pw::WS_TABSTOP | pw::BS_DEFPUSHBUTTON}};
  return t;
}

}  // namespace
}  // namespace yorb32

// `id` is read as the preset and written with the result, so it must point to a writable string.
// Answers 1 after a commit, 0 after a cancel or when the dialog cannot be made, and 16 when a
// button is pressed while no field is waiting.
YORB_EXPORT int IdIn(const char* caption, const char* label, char* id, DWORD) {
  using namespace yorb32;
  // The lambdas below hold `host` and `store` by reference. That works because the dialog is
  // modal: run_entry_dialog returns before these locals go away.
  FieldHost host;
  FieldStore store;
  // A cancelled entry hands the preset back.
  store.take(std::string(id, strnlen(id, kFieldStoreSize)));
  EntryDialog spec;
  spec.entry_command = kEntryStart;
  spec.caption = caption;
  spec.init = [&](HWND dlg) {
    pw::set_window_text(dlg, caption ? caption : "");
    auto l = CYorbOLECItem::FromDlgItem(dlg, 2001);
    l.SetID(2001);
    l.SetCaption(label ? label : "");
    prepare_field(dlg, 3001);
    host.attach(dlg);
  };
  spec.command = [&](HWND dlg, int cmd) {
    if (cmd != 1010 && cmd != 1026) return false;
    // With no field armed there is nothing to send a key to, so the dialog ends here directly.
    if (host.ActiveInputId == 0) {
      pw::end_dialog(dlg, 16);
      return true;
    }
    HWND f = pw::get_dlg_item(dlg, host.ActiveInputId);
    pw::set_focus(f);
    // A button acts as a key typed into the waiting field, Escape for 閉じる and Enter for 設定, so
    // mouse and keyboard end the read by the same route.
    pw::post_message(f, pw::WM_KEYDOWN, cmd == 1010 ? pw::VK_ESCAPE : pw::VK_RETURN, 0);
    if (cmd == 1010) host.ReturnActFlag = kCanItem;
    return true;
  };
  spec.entry = [&](HWND dlg) {
    auto field = CYorbOLECInput::FromDlgItem(dlg, 3001);
    // The loop below steps by character, not by byte: a single-byte character followed by a
    // double-byte one is 3 bytes, i runs 0, 1, 3, and two arrow keys are posted.
    std::string preset = store.cut();
    field.SetText(preset.c_str());
    // The caret goes behind the preset: one arrow key per character (the
    // field steps over a double-byte character at once and pads with
    // blanks past the end), to the field alone.
    for (size_t i = 0; i < preset.size(); i += platform::codepage::char_length(preset, i))
      pw::post_message(field.GetSafeHwnd(), pw::WM_KEYDOWN, pw::VK_RIGHT, 0);
    host.read(3001, kEnding | kCanItem);
    // This branch and the cancel leave `store` alone, so it still holds the preset; a commit is
    // what replaces it with the typed text.
    if (host.ReturnActFlag & kEnding) {
      OkMessageBox(dlg, "InputInDetail()", "ENDING");
    } else if (!(host.ReturnActFlag & kCanItem)) {
      store.take(host.text());
      field.SetText(store.bytes.data());
    }
    hand_back(id, store.cut());
    // The cancel bit alone decides the answer, so the ending branch also answers 1 unless that bit
    // is set too.
    pw::end_dialog(dlg, (host.ReturnActFlag & kCanItem) ? 0 : 1);
  };
  INT_PTR r = run_entry_dialog(id_in_template(), caller_window(), spec);
  return static_cast<int>(r < 0 ? 0 : r);
}
