// PassWord: one masked field checked against the caller's password.
#include <cstring>
#include <string>

#include "common/dialogs/field_dialog_parts.h"
#include "common/dialogs/field_dialogs.h"
#include "platform/win/window.h"

namespace pw = platform::win;

namespace yorb32 {
namespace {

constexpr int kEntryStart = 108;
constexpr WORD kEnding = 16;

pw::DialogTemplate password_template() {
  pw::DialogTemplate t = field_dialog_template("パスワード", 107, 30);
  t.items = {field_label(2001, 1, 0, 60, 10, "", 0), field_input(3001, 11, 10, 84, 10, true)};
  return t;
}

}  // namespace
}  // namespace yorb32

// Answers 1 on a match, otherwise 0. password must not be null and is no pure input: on a mismatch
// or Home it is passed to hand_back() with the typed text.
YORB_EXPORT int PassWord(const char* caption, char* password, DWORD) {
  using namespace yorb32;
  FieldHost host;
  FieldStore store;
  EntryDialog spec;
  spec.entry_command = kEntryStart;
  spec.caption = caption;
  spec.init = [&](HWND dlg) {
    // A null caption counts as empty, which leaves just the suffix with its hyphen.
    pw::set_window_text(dlg, std::string(caption ? caption : "") + "-パスワード");
    CYorbOLECItem::FromDlgItem(dlg, 2001).SetID(2001);
    prepare_field(dlg, 3001);
    host.attach(dlg);
  };
  spec.entry = [&](HWND dlg) {
    store.blanks();
    auto field = CYorbOLECInput::FromDlgItem(dlg, 3001);
    field.SetText("");
    host.read(3001, kEnding);
    bool gave_up = host.ReturnActFlag & kEnding;
    // After Home the host's text is not taken, so the store holds only what blanks() put there.
    if (!gave_up) store.take(host.text());
    std::string typed = store.cut();
    int result = 0;
    // Home is no password, not even an empty one.
    if (!gave_up && typed.size() == strnlen(password, kCallerBufferSize) &&
        std::memcmp(typed.data(), password, typed.size()) == 0)
      result = 1;
    else
      hand_back(password, typed);
    // Nothing typed stays behind in the dialog.
    std::fill(typed.begin(), typed.end(), '\0');
    store.wipe();
    host.wipe();
    field.SetText("");
    pw::end_dialog(dlg, result);
  };
  INT_PTR r = run_entry_dialog(password_template(), caller_window(), spec);
  // Wiped once more for a dialog that ended without running the entry step to its end.
  store.wipe();
  host.wipe();
  return r == 1 ? 1 : 0;
}
