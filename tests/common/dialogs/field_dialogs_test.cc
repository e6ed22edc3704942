// PassWord, Login and IdIn driven by key scripts: the answers, what the
// caller's buffers hold afterwards, titles and the masked fields.
#include <cstring>

#include "common/dialogs/field_dialogs.h"
#include "common/dialogs/olec_wrappers.h"
#include "olec_fixture.h"
#include "platform/win/caret.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialog.h"
#include "platform/win/keys.h"

namespace olectest {
namespace {

using win::InputScript;
namespace vk = platform::win;

// Reads the open prompt from inside a script step, since the window is gone once the call under
// test returns. The tests therefore copy what they need into locals or into title and check it
// afterwards.
class FieldDialogs : public OlecTest {
 protected:
  // Goes from field 3001 to its parent, which works for PassWord, Login and IdIn alike. The handle
  // is looked up anew on each call and is meaningful only while a prompt is up.
  static HWND dialog() { return win::get_parent(win::find_control(3001)); }
  std::string title;
  // Script steps run in the order they were added, so this one must go in before the keys that end
  // the dialog. It returns the script to allow chaining.
  InputScript& note_title(InputScript& s) {
    return s.then("title", [this] { title = win::get_window_text(dialog()); });
  }
};

// The expected value goes in through the same buffer that brings the typed text back, so a wrong
// entry destroys it: "abc" goes in and "xyz" comes out with answer 0.
struct PasswordCase {
  const char* name;
  const char* expected;
  const char* typed;  // null: Home at once
  int answer;
  const char* buffer_after;
};

TEST_F(FieldDialogs, PassWordAnswersAndHandsBackTheTypedText) {
  const PasswordCase cases[] = {
      {"right", "abc", "abc", 1, "abc"},
      {"wrong", "abc", "xyz", 0, "xyz"},
      {"trailing blanks cut", "abc", "abc  ", 1, "abc"},
      {"home", "abc", nullptr, 0, ""},
      // Giving up is never a password, not even an empty one.
      {"home with empty expected", "", nullptr, 0, ""},
      {"enter with empty expected", "", "", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Zeroed and refilled for every case, because the previous call has overwritten its buffer
    // with whatever was typed.
    char buf[21] = {};
    std::strcpy(buf, c.expected);
    InputScript s;
    note_title(s);
    // This tests the pointer, not the length: "" still takes this branch and sends Return on an
    // empty field, which matches an empty expected value and gives 1. Null sends Home, and the
    // same empty buffer gives 0.
    if (c.typed) s.chars(c.typed).key(vk::VK_RETURN);
    else s.key(vk::VK_HOME);
    // Has to be in place before the call, because PassWord does not return until the entry is
    // ended by one of the scripted keys.
    win::ScriptedInput input(std::move(s));
    EXPECT_EQ(PassWord("R7714070", buf, 0), c.answer);
    EXPECT_STREQ(buf, c.buffer_after);
    EXPECT_EQ(title, "R7714070-パスワード");
  }
}

TEST_F(FieldDialogs, PassWordMasksItsField) {
  char buf[21] = "abc";
  // The two start out different, so the equality check below fails if the step never runs or the
  // field reports nothing new.
  uint32_t fore = 1, back = 2;
  std::string after;
  win::ScriptedInput input(InputScript()
                               .then("colours",
                                     [&] {
                                       auto f = yorb32::CYorbOLECInput::FromDlgItem(dialog(), 3001);
                                       fore = f.GetForeColor();
                                       back = f.GetBackColor();
                                     })
                               .chars("secret")
                               .key(vk::VK_RETURN));
  // "secret" is not "abc", hence 0. Masking means equal text and background colours; the typed
  // text still comes back unmasked in the buffer.
  EXPECT_EQ(PassWord("C", buf, 0), 0);
  EXPECT_EQ(fore, back);
  EXPECT_STREQ(buf, "secret");
}

// The keys are a function that appends to a script, so that the title step can be queued ahead of
// them.
struct LoginCase {
  const char* name;
  std::function<void(InputScript&)> keys;
  int answer;
  const char* id_after;
  const char* pw_after;
};

TEST_F(FieldDialogs, LoginChecksBothValues) {
  const LoginCase cases[] = {
      {"both right", [](InputScript& s) { s.chars("U1").key(vk::VK_RETURN).chars("p9").key(vk::VK_RETURN); }, 1,
       "U1", "p9"},
      {"wrong password", [](InputScript& s) { s.chars("U1").key(vk::VK_RETURN).chars("zz").key(vk::VK_RETURN); },
       0, "U1", "zz"},
      {"back to the id with F12",
       [](InputScript& s) {
         // X and Return lead to the password field and F12 leads back to the id. After End and U1
         // the id comes back as "U1", with no trace of the earlier X.
         s.chars("X").key(vk::VK_RETURN).key(vk::VK_F12).key(vk::VK_END).chars("U1").key(vk::VK_RETURN).chars("p9")
             .key(vk::VK_RETURN);
       },
       1, "U1", "p9"},
      {"home in the id field", [](InputScript& s) { s.key(vk::VK_HOME); }, 0, "", ""},
      {"home in the password field", [](InputScript& s) { s.chars("U1").key(vk::VK_RETURN).key(vk::VK_HOME); }, 0,
       "U1", ""},
      {"cancel button while a field waits", [](InputScript& s) { s.chars("U1").key(vk::VK_RETURN).click(1010); },
       0, "U1", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both buffers carry the expected values in and the entries out, so they are set again for
    // each case. A field that was never completed comes back empty: Home in the id field leaves ""
    // in both, Home in the password field leaves "U1" and "".
    char id[21] = "U1", pw[21] = "p9";
    InputScript s;
    note_title(s);
    c.keys(s);
    win::ScriptedInput input(std::move(s));
    EXPECT_EQ(Login("R7714070", id, pw, 0), c.answer);
    EXPECT_STREQ(id, c.id_after);
    EXPECT_STREQ(pw, c.pw_after);
    EXPECT_EQ(title, "R7714070-ログイン");
  }
}

// After Home the handed back values are empty and would equal the empty expectations, so comparing
// strings alone would give 1. The way the entry ended has to count as well.
TEST_F(FieldDialogs, LoginWithEmptyExpectationsIsNotAcceptedByHome) {
  char id[21] = "", pw[21] = "";
  win::ScriptedInput input(InputScript().key(vk::VK_HOME));
  EXPECT_EQ(Login("C", id, pw, 0), 0);
}

// Here the buffer is a preset to edit and not a value to compare with. A cancelled entry leaves it
// as it was, unlike PassWord and Login, which hand back the partial entry.
struct IdInCase {
  const char* name;
  const char* preset;
  std::function<void(InputScript&)> keys;
  int answer;
  const char* after;
};

TEST_F(FieldDialogs, IdInReadsTheIdOverThePreset) {
  const IdInCase cases[] = {
      {"enter keeps the preset", "A001", [](InputScript& s) { s.key(vk::VK_RETURN); }, 1, "A001"},
      {"typed after the preset", "A0", [](InputScript& s) { s.chars("1").key(vk::VK_RETURN); }, 1, "A01"},
      {"esc cancels, the preset stays", "A001", [](InputScript& s) { s.chars("9").key(vk::VK_ESCAPE); }, 0, "A001"},
      {"閉じる is Esc", "A001", [](InputScript& s) { s.click(1010); }, 0, "A001"},
      {"設定 is Enter", "B7", [](InputScript& s) { s.click(1026); }, 1, "B7"},
      {"home ends with a note", "A001", [](InputScript& s) { s.key(vk::VK_HOME).answer(win::IDOK); }, 1, "A001"},
      {"empty preset, cancelled", "", [](InputScript& s) { s.key(vk::VK_ESCAPE); }, 0, ""},
      // The caret lands behind the last character, not one step per byte.
      {"double-byte preset, typed after it", "あいう", [](InputScript& s) { s.chars("X").key(vk::VK_RETURN); }, 1,
       "あいうX"},
      {"mixed preset, typed after it", "Aい1", [](InputScript& s) { s.chars("X").key(vk::VK_RETURN); }, 1,
       "Aい1X"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char id[21] = {};
    std::strcpy(id, c.preset);
    std::string label, shown;
    InputScript s;
    // Queued before the case's own keys, so the field is read while it still shows the untouched
    // preset.
    s.then("label", [&] {
      label = yorb32::CYorbOLECItem::FromDlgItem(dialog(), 2001).GetCaption();
      shown = yorb32::CYorbOLECInput::FromDlgItem(dialog(), 3001).GetText();
      title = win::get_window_text(dialog());
    });
    c.keys(s);
    win::ScriptedInput input(std::move(s));
    // The first argument becomes the whole title, with no suffix as in the other two dialogs, and
    // the second becomes the caption of item 2001.
    EXPECT_EQ(IdIn("クライアント", "ＩＤ", id, 0), c.answer);
    EXPECT_STREQ(id, c.after);
    EXPECT_EQ(label, "ＩＤ");
    EXPECT_EQ(title, "クライアント");
    // Compares just the leading bytes, as many as the preset has, because the field's text may run
    // on behind it. For the empty preset this compares two empty strings and always holds.
    EXPECT_EQ(shown.substr(0, std::strlen(c.preset)), c.preset);
  }
}

// Home counts as accepting the entry here: the answer is 1, where PassWord and Login give 0. The
// note must be answered by the script before IdIn can return.
TEST_F(FieldDialogs, IdInShowsANoteWhenHomeEndsTheEntry) {
  char id[21] = "A001";
  win::ScriptedInput input(InputScript().key(vk::VK_HOME).answer(win::IDOK));
  EXPECT_EQ(IdIn("C", "L", id, 0), 1);
  auto boxes = input.boxes_shown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "ENDING");
  EXPECT_EQ(boxes[0].caption, "InputInDetail()");
}

// Lets one test body run over dialogs with different signatures. Steps already in the script when
// run is called take place before the keys that run adds.
struct OwnerCase {
  const char* name;
  std::function<int(InputScript&)> run;  // scripts the entry, runs the dialog
};

// The three dialogs, each with an entry that ends it.
std::vector<OwnerCase> owner_cases() {
  // Static, so that the lambdas can use them without a capture and after this function has
  // returned. They are shared between the cases and written by the dialogs, which is why each
  // lambda fills them again before its call.
  static char buf[21], id[21];
  return {
      {"PassWord",
       [](InputScript& s) {
         std::strcpy(buf, "abc");
         // The chain works on the caller's script itself, and the move then empties it. A script
         // can therefore be run once, and the loops below build a new one on every turn.
         win::ScriptedInput input(std::move(s.chars("abc").key(vk::VK_RETURN)));
         return PassWord("C", buf, 0);
       }},
      {"Login",
       [](InputScript& s) {
         std::strcpy(id, "U1");
         std::strcpy(buf, "p9");
         win::ScriptedInput input(std::move(s.key(vk::VK_HOME)));
         return Login("C", id, buf, 0);
       }},
      {"IdIn",
       [](InputScript& s) {
         std::strcpy(id, "A1");
         win::ScriptedInput input(std::move(s.key(vk::VK_RETURN)));
         return IdIn("C", "L", id, 0);
       }},
  };
}

// The caller's main window owns the prompt and takes no input while it
// runs; afterwards it is enabled again.
TEST_F(FieldDialogs, TheCallersMainWindowOwnsThemAndWaits) {
  const std::vector<OwnerCase> cases = owner_cases();
  for (bool active : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (active ? ", frame active" : ", nothing active"));
      // With 0 nothing is active, so the prompt can't take its owner from the active window and
      // still has to end up with the main window.
      win::set_active_window(active ? m_frame : 0);
      HWND owner = 0;
      // Starts at the value the test rejects, so a step that never ran shows up as a failure.
      bool frame_enabled = true;
      InputScript s;
      s.then("owner", [&] {
        owner = win::get_owner(dialog());
        frame_enabled = win::is_window_enabled(m_frame);
      });
      c.run(s);
      EXPECT_EQ(owner, m_frame);
      EXPECT_FALSE(frame_enabled);
      EXPECT_TRUE(win::is_window_enabled(m_frame));
    }
  }
}

// Opened from a dialog that is up over the main window (active, or in
// front with nothing of the program active), the prompt belongs to that
// dialog and blocks it: a click on it is refused while the prompt runs,
// and it takes input again afterwards.
TEST_F(FieldDialogs, OverAnotherDialogTheyBlockThatDialog) {
  // Both numbers arrive as WM_COMMAND in the lower dialog's procedure: the first is posted by the
  // test itself, the second comes from a real press of the button.
  constexpr int kOpenPrompt = 777, kPress = 4242;
  const std::vector<OwnerCase> cases = owner_cases();
  win::DialogTemplate under;
  under.caption = "伝票";
  under.cx = 200;
  under.cy = 60;
  under.items = {{.class_name = win::kButtonClass, .id = kPress, .x = 10, .y = 10, .cx = 60, .cy = 14,
                  .text = "押す", .style = win::WS_TABSTOP}};
  for (bool active : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (active ? ", the dialog active" : ", nothing active"));
      // The previous turn may have left nothing active, so the starting state is restored before
      // the lower dialog opens.
      win::set_active_window(m_frame);
      HWND below = 0, owner = 0;
      bool below_enabled = true, pressed = false, below_enabled_after = false, prompt_kept_activation = true;
      win::dialog_box(under, m_frame, [&](HWND dlg, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (msg == win::WM_INITDIALOG) {
          below = dlg;
          // Posted and not called directly, so the prompt opens from the message loop after
          // WM_INITDIALOG has been answered and the lower dialog is fully up.
          win::post_message(dlg, win::WM_COMMAND, kOpenPrompt, 0);
          return TRUE;
        }
        if (msg != win::WM_COMMAND) return std::nullopt;
        // Must come before the return on the next line, which ends the handling of any command
        // other than kOpenPrompt.
        if (LOWORD(wp) == kPress) pressed = true;
        if (LOWORD(wp) != kOpenPrompt) return 0;
        if (!active) win::set_active_window(0);  // the program in the background
        InputScript s;
        // Three steps run ahead of the entry: note the owner, click the blocked button, then see
        // whether the prompt is still active. The click has to come while the prompt runs, or it
        // would prove nothing.
        s.then("owner",
               [&] {
                 owner = win::get_owner(dialog());
                 below_enabled = win::is_window_enabled(below);
               })
            .click(kPress)
            .then("still the prompt's", [&] {
              prompt_kept_activation = win::get_active_window() == dialog();
              // Back to the prompt, so that its entry ends either way.
              if (!prompt_kept_activation) win::set_focus(win::get_dlg_item(dialog(), 3001));
            });
        // Runs the prompt nested inside this handler and comes back once its entry has ended. The
        // state of the lower dialog is then read before end_dialog takes that dialog down.
        c.run(s);
        below_enabled_after = win::is_window_enabled(below);
        win::end_dialog(dlg, 1);
        return 0;
      });
      EXPECT_EQ(owner, below);
      EXPECT_FALSE(below_enabled) << "the dialog under the prompt took input";
      EXPECT_FALSE(pressed) << "a click reached the dialog under the prompt";
      EXPECT_TRUE(prompt_kept_activation);
      EXPECT_TRUE(below_enabled_after);
      EXPECT_TRUE(win::is_window_enabled(m_frame));
    }
  }
}

// Sends both forms of the close request. They are sent and not posted, so they have been handled
// by the time still_up is read. The entry that follows still gives 1, which shows the prompt goes
// on working and is not merely visible.
TEST_F(FieldDialogs, TheCloseCommandDoesNotEndThem) {
  char buf[21] = "abc";
  bool still_up = false;
  win::ScriptedInput input(InputScript()
                               .then("close",
                                     [&] {
                                       HWND d = dialog();
                                       win::send_message(d, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
                                       win::send_message(d, win::WM_CLOSE, 0, 0);
                                       still_up = win::is_window(d) && win::is_window_visible(d);
                                     })
                               .chars("abc")
                               .key(vk::VK_RETURN));
  EXPECT_EQ(PassWord("C", buf, 0), 1);
  EXPECT_TRUE(still_up);
}

}  // namespace
}  // namespace olectest
