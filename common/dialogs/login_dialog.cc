// Login: an id and a masked password, both checked against the caller's.
#include <cstring>
#include <string>

#include "common/dialogs/dialog_rescaling.h"
#include "common/dialogs/field_dialog_parts.h"
#include "common/dialogs/field_dialogs.h"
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

constexpr int kEntryStart = 112;
// The bits kGuideKeys pairs with Home (16) and F12 (8).
constexpr WORD kEnding = 16, kPrvItem = 8;

pw::DialogTemplate login_template() {
  pw::DialogTemplate t = field_dialog_template("ログイン", 156, 28);
  t.items = {field_label(2001, 2, 2, 36, 12, "ID"),       field_input(3001, 38, 2, 84, 12),
             field_label(2002, 2, 14, 36, 12, "Password"), field_input(3002, 38, 14, 84, 12, true),
             {.class_name = pw::kButtonClass, .id = 1010, .x = 124, .y = 7, .cx = 28, .cy = 14, .text = "Cancel",
              .style = pw::WS_TABSTOP | pw::BS_PUSHBUTTON}};
  return t;
}

// An exact, case-sensitive match. The lengths are compared first, so memcmp stays within both
// texts; an empty entry equals an empty expectation.
bool same(const std::string& typed, const char* expected) {
  return typed.size() == strnlen(expected, kCallerBufferSize) && std::memcmp(typed.data(), expected, typed.size()) == 0;
}

}  // namespace
}  // namespace yorb32

// `id` and `password` come in as the expected values. A match answers 1 and leaves them alone; a
// mismatch or giving up answers 0 and overwrites both with what was entered, so a caller that
// tries again must set them anew.
YORB_EXPORT int Login(const char* caption, char* id, char* password, DWORD) {
  using namespace yorb32;
  FieldHost host;
  FieldStore id_store, pw_store;
  EntryDialog spec;
  spec.entry_command = kEntryStart;
  spec.caption = caption;
  spec.init = [&](HWND dlg) {
    pw::set_window_text(dlg, std::string(caption ? caption : "") + "-ログイン");
    for (int i : {2001, 2002}) CYorbOLECItem::FromDlgItem(dlg, i).SetID(static_cast<int16_t>(i));
    for (int i : {3001, 3002}) prepare_field(dlg, i);
    host.attach(dlg);
    dialog_window_sizeing(dlg, {0, 2, 2, 0, 0, 0, 0, 0, 0});
  };
  spec.command = [&](HWND dlg, int cmd) {
    if (cmd != 1010) return false;
    if (host.ActiveInputId == 0) {
      pw::end_dialog(dlg, 16);
    } else {
      HWND f = pw::get_dlg_item(dlg, host.ActiveInputId);
      pw::set_focus(f);
      // Cancel is sent as Home because both reads below arm the ending bit; the loop then sees it
      // as giving up.
      pw::post_message(f, pw::WM_KEYDOWN, pw::VK_HOME, 0);
    }
    return true;
  };
  spec.entry = [&](HWND dlg) {
    // Both stores are filled before the loop because both are read after it, even when the user
    // gives up before reaching the password.
    id_store.blanks();
    pw_store.blanks();
    auto f1 = CYorbOLECInput::FromDlgItem(dlg, 3001);
    auto f2 = CYorbOLECInput::FromDlgItem(dlg, 3002);
    f1.SetText("");
    f2.SetText("");
    bool gave_up = false;
    // n is the field being read, 1 for the id and 2 for the password. A committed id moves on to
    // 2, going back returns to 1, and a committed password or giving up leaves the loop.
    int n = 1;
    for (;;) {
      if (n == 1) {
        host.read(3001, kEnding);
        // Tested before the text is taken, so an entry that was given up does not reach the store.
        if (host.ReturnActFlag & kEnding) { gave_up = true; break; }
        id_store.take(host.text());
        f1.SetText(id_store.bytes.data());
        n = 2;
      } else {
        host.read(3002, kEnding | kPrvItem);
        if (host.ReturnActFlag & kEnding) { gave_up = true; break; }
        // Going back drops the password text without storing it; the id keeps its last committed
        // value in its field.
        if (host.ReturnActFlag & kPrvItem) { n = 1; continue; }
        pw_store.take(host.text());
        break;
      }
    }
    std::string typed_id = id_store.cut(), typed_pw = pw_store.cut();
    int result = 0;
    // Giving up with Home is no login, even against empty expectations.
    if (!gave_up && same(typed_id, id) && same(typed_pw, password)) {
      result = 1;
    } else {
      hand_back(id, typed_id);
      hand_back(password, typed_pw);
    }
    // This string is a copy apart from the store, the host's buffer and the field, so each of the
    // four is cleared on its own. It must come after the comparison and hand_back, which still
    // need the text.
    std::fill(typed_pw.begin(), typed_pw.end(), '\0');
    id_store.wipe();
    pw_store.wipe();
    host.wipe();
    f2.SetText("");
    pw::end_dialog(dlg, result);
  };
  INT_PTR r = run_entry_dialog(login_template(), caller_window(), spec);
  // Wiped again here because the wipes above belong to the entry loop, which does not run when the
  // dialog cannot be made.
  pw_store.wipe();
  host.wipe();
  // A dialog that could not be made answers 0, the same as a failed login.
  return static_cast<int>(r < 0 ? 0 : r);
}
