// Input fields beyond the key scripts: guide links, the click-armed field,
// input-method modes, the clipboard menu, masked fields and the trace log.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "controls/input_field.h"
#include "olec_fixture.h"
#include "tests/support/other_account.h"
#include "platform/settings/settings.h"
#include "platform/win/clipboard.h"
#include "platform/win/ime.h"
#include "platform/win/caret.h"
#include "platform/win/geometry.h"
#include "platform/win/menu.h"

namespace olectest {
namespace {

using com::Variant;
namespace d = yorbolec::dispid;

// The fixture shares its name with the control's class, so the control has to be written
// yorbolec::InputField here.
class InputField : public OlecTest {
 protected:
  std::shared_ptr<yorbolec::InputField> field_of(HWND f) {
    return std::dynamic_pointer_cast<yorbolec::InputField>(control(f));
  }
  // Collects the first argument of each return event (id 1) in order of arrival, whichever control
  // sent it. Comparing the whole list therefore also shows that nothing was returned twice.
  std::vector<int> returned_values() const {
    std::vector<int> out;
    for (auto& e : events)
      if (e.id == 1) out.push_back(e.args[0].as_i2());
    return out;
  }
};

// ActFlag is 8 and 64, the values that Up and Esc return in the key scripts, so the buttons linked
// for these two get their labels. The button in EndingCtrl is linked as well, but its value is not
// allowed and its caption stays empty.
TEST_F(InputField, GuideButtonsShowTheAllowedLabelsAndAreClearedAndUnlinkedByTheCommit) {
  HWND back = add(Kind::Action, 7005, 60, 40, 10, 100);
  HWND end = add(Kind::Action, 7006, 60, 40, 80, 100);
  HWND cancel = add(Kind::Action, 7003, 60, 40, 150, 100);
  HWND f = add(Kind::CmdIn, 6001);
  set(f, d::PrvItemCtrl, Variant::window(back));
  set(f, d::EndingCtrl, Variant::window(end));
  set(f, d::CanItemCtrl, Variant::window(cancel));
  set(back, com::DISPID_CAPTION, Variant::text("old"));
  set(f, d::ActFlag, Variant::i2(8 | 64));
  win::set_focus(f);
  EXPECT_EQ(get(back, com::DISPID_CAPTION).as_text(), "戻る");
  EXPECT_EQ(get(end, com::DISPID_CAPTION).as_text(), "");
  EXPECT_EQ(get(cancel, com::DISPID_CAPTION).as_text(), "取消");
  EXPECT_EQ(win::get_window_text(cancel), "取消");
  key(platform::win::VK_ESCAPE);
  EXPECT_EQ(returned_values(), std::vector<int>{64});
  EXPECT_EQ(get(back, com::DISPID_CAPTION).as_text(), "");
  EXPECT_EQ(get(cancel, com::DISPID_CAPTION).as_text(), "");
  EXPECT_EQ(get(f, d::PrvItemCtrl).as_window(), 0u);
  // A 0 read here does not tell armed from disarmed, because setting ActFlag to 0 is how other
  // tests arm a field. The focus check below shows the difference.
  EXPECT_EQ(get(f, d::ActFlag).as_i2(), 0);
  // Disarmed, the field gives the focus back to its parent.
  win::set_focus(back);
  win::set_focus(f);
  EXPECT_EQ(win::get_focus(), m_form);
}

// The field still holds the handle of a window that is gone by the time it is armed. Enter has to
// get past the dead link and return its usual 0.
TEST_F(InputField, ALinkToADestroyedButtonIsSkipped) {
  HWND button = add(Kind::Action, 7001, 60, 40, 10, 100);
  HWND f = add(Kind::Input, 3001);
  set(f, d::OkItemCtrl, Variant::window(button));
  win::destroy_window(button);
  // A new window that might reuse nothing of the old one gets no text.
  set(f, d::ActFlag, Variant::i2(512));
  win::set_focus(f);
  key(platform::win::VK_RETURN);
  EXPECT_EQ(returned_values(), std::vector<int>{0});
}

// No ActFlag is set: ClickFlag 1 lets the click itself arm the field. The loss of the focus then
// counts as a commit and returns the InputID, 42.
TEST_F(InputField, Input1ArmsOnAClickAndCommitsWithItsIdWhenItLosesTheFocus) {
  HWND f = add(Kind::Input1, 3001);
  set(f, d::InputID, Variant::i2(42));
  set(f, d::ClickFlag, Variant::i2(1));
  set(f, d::MaxCntI, Variant::i2(4));
  HWND other = add(Kind::Item, 2001, 60, 20, 10, 100);
  win::inject_click(f, POINT{5, 5});
  win::pump_messages();
  EXPECT_EQ(win::get_focus(), f);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().id, 2);  // OLECClick with the ID
  EXPECT_EQ(events.front().args[0].as_i2(), 42);
  type("12");
  win::set_focus(other);
  EXPECT_EQ(returned_values(), std::vector<int>{42});
  // The return is the last event and carries the text as its second argument. Mode was not set, so
  // the field is numeric and 12 is not padded to MaxCntI 4.
  EXPECT_EQ(events.back().args[1].as_text(), "12");
}

// With neither ActFlag nor a click the field is unarmed and cannot keep the focus. It still
// returns its InputID once, without any key.
TEST_F(InputField, Input1TabbedIntoUnarmedPassesTheFocusOnAndCommits) {
  HWND f = add(Kind::Input1, 3001);
  set(f, d::InputID, Variant::i2(7));
  win::set_focus(f);
  EXPECT_EQ(win::get_focus(), m_form);
  EXPECT_EQ(returned_values(), std::vector<int>{7});
}

// Input1 commits on Enter and also on losing the focus. The handler moves the focus while the
// return event is being delivered, so the second cause strikes inside the first; a single 5 shows
// that the commit is not entered again.
TEST_F(InputField, AHostThatMovesTheFocusInsideTheReturnDoesNotCommitAgain) {
  HWND f = add(Kind::Input1, 3001);
  set(f, d::InputID, Variant::i2(5));
  on_event = [this](int, com::DISPID e, const std::vector<Variant>&) {
    if (e == 1) win::set_focus(m_form);
  };
  set(f, d::ActFlag, Variant::i2(0));
  win::set_focus(f);
  key(platform::win::VK_RETURN);
  EXPECT_EQ(returned_values(), std::vector<int>{5});
}

// Each Shift value gets a new field with a preset input-method state, which shows what the focus
// replaces and what it leaves. The roman-input bit and the sentence mode survive in each case.
TEST_F(InputField, ShiftSetsTheInputMethodMode) {
  using namespace platform::win;
  struct Case {
    int shift;
    bool touched;
    DWORD mode;
  };
  // With Shift 6 the preset ROMAN and KATAKANA become ROMAN, NATIVE and FULLSHAPE. Where touched
  // is false, mode is unused and the preset must remain.
  const Case cases[] = {{0, false, 0},
                        {1, false, 0},
                        {2, true, IME_CMODE_FULLSHAPE},
                        {3, true, IME_CMODE_NATIVE | IME_CMODE_KATAKANA},
                        {4, true, IME_CMODE_NATIVE | IME_CMODE_KATAKANA | IME_CMODE_FULLSHAPE},
                        {6, true, IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE},
                        {9, true, IME_CMODE_NATIVE | IME_CMODE_KATAKANA},
                        {10, true, IME_CMODE_NATIVE | IME_CMODE_KATAKANA | IME_CMODE_FULLSHAPE},
                        {11, false, 0}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.shift);
    HWND f = add(Kind::Input, 3001);
    set(f, d::Shift, Variant::i2(static_cast<int16_t>(c.shift)));
    ime_set_conversion(f, IME_CMODE_ROMAN | IME_CMODE_KATAKANA, 8);
    set(f, d::ActFlag, Variant::i2(0));
    set_focus(f);
    DWORD conv = 0, sentence = 0;
    ime_get_conversion(f, &conv, &sentence);
    EXPECT_EQ(ime_get_open(f), c.touched);
    EXPECT_EQ(conv, c.touched ? (c.mode | IME_CMODE_ROMAN) : (IME_CMODE_ROMAN | IME_CMODE_KATAKANA));
    EXPECT_EQ(sentence, 8u);
    set_focus(m_form);
    // Losing the focus closes it again unless Shift is 1.
    EXPECT_FALSE(ime_get_open(f));
    destroy_window(f);
  }
}

// Equal foreground and background colours mask the field. The text is five bytes: two letters, a
// blank and a double-byte character, which become two asterisks, the blank unchanged and two more
// asterisks.
TEST_F(InputField, MaskedFieldShowsAsterisksAndOffersNoCopy) {
  HWND f = add(Kind::Input, 3001);
  set(f, com::DISPID_TEXT, Variant::text("ab あ"));
  set(f, com::DISPID_FORECOLOR, Variant::color(0x00FF0000));
  set(f, com::DISPID_BACKCOLOR, Variant::color(0x00FF0000));
  set(f, d::Mode, Variant::i2(3));
  auto c = field_of(f);
  EXPECT_TRUE(c->masked());
  EXPECT_EQ(c->display_text(), "** **");
  set(f, d::ActFlag, Variant::i2(0));
  // Armed, focused and in Mode 3, an unmasked field does show the menu, so only the masking can
  // keep it away here.
  win::set_focus(f);
  win::reset_menus();
  win::inject_click(f, POINT{5, 5}, win::MouseButton::Right);
  win::pump_messages();
  EXPECT_TRUE(win::menus_shown().empty());
  // The command is sent straight to the window, past the missing menu: the copy itself has to be
  // refused too.
  win::send_message(f, win::WM_COMMAND, yorbolec::ID_OLEC_COPY, 0);
  win::open_clipboard(0);
  EXPECT_FALSE(win::get_clipboard_text().has_value());
  win::close_clipboard();
}

TEST_F(InputField, CopyMenuPutsTheTextAndPasteIsBoundedOnACharacterBoundary) {
  HWND f = add(Kind::Input, 3001);
  set(f, d::Mode, Variant::i2(3));
  set(f, d::MaxCntI, Variant::i2(5));
  set(f, com::DISPID_TEXT, Variant::text("abc"));
  set(f, d::ActFlag, Variant::i2(0));
  win::set_focus(f);
  UINT choice = yorbolec::ID_OLEC_COPY;
  // The lambda holds choice by reference, so a later assignment changes what the next menu
  // answers. The former chooser goes back at the end because this one must not outlive the local.
  auto previous = win::set_menu_chooser([&](const win::MenuRequest&) { return choice; });
  win::reset_menus();
  win::inject_click(f, POINT{5, 5}, win::MouseButton::Right);
  win::pump_messages();
  ASSERT_EQ(win::menus_shown().size(), 1u);
  auto& menu = win::menus_shown()[0].menu;
  ASSERT_EQ(menu.items.size(), 2u);
  EXPECT_EQ(menu.items[0].text, "コピー(&C)");
  EXPECT_EQ(menu.items[1].text, "貼付け(&P)");
  EXPECT_FALSE(menu.items[1].grayed);
  win::open_clipboard(0);
  EXPECT_EQ(win::get_clipboard_text(), "abc");
  // A long text with a double-byte character across the limit.
  win::empty_clipboard();
  // After the typed 1, the letters xyz fill bytes 2 to 4 of MaxCntI 5. The one byte left is too
  // small for the double-byte character, so the paste ends there, and no q may slip into that
  // byte.
  win::set_clipboard_text(std::string("xyzあ") + std::string(2000, 'q'));
  win::close_clipboard();
  // Typing overwrites the a, which leaves 1bc. The paste overwrites too, so bc disappears under
  // xyz and the result is 1xyz.
  type("1");  // caret 1
  choice = yorbolec::ID_OLEC_PASTE;
  win::inject_click(f, POINT{5, 5}, win::MouseButton::Right);
  win::pump_messages();
  EXPECT_EQ(get(f, com::DISPID_TEXT).as_text(), "1xyz");
  // With the clipboard unavailable the paste command is greyed.
  win::fail_clipboard_open(1);
  win::inject_click(f, POINT{5, 5}, win::MouseButton::Right);
  win::pump_messages();
  EXPECT_TRUE(win::menus_shown().back().menu.items[1].grayed);
  win::set_menu_chooser(previous);
}

struct PasteCase {
  const char* name;
  int mode;
  std::string clipboard;
  std::string text_after;
};

// Pasting passes the filter typing passes: it stops at the first character
// the field's Mode refuses.
TEST_F(InputField, PasteTakesOnlyWhatTheFieldWouldTake) {
  // Mode 2 takes no double-byte character, Mode 4 no single-byte one, and Mode 3 takes both. What
  // follows a refused character is dropped, not searched for more: ab, a line break and cd give
  // ab, not abcd.
  const PasteCase cases[] = {
      {"line break in a single-byte field", 2, "ab\r\ncd", "ab"},
      {"tab", 2, "a\tb", "a"},
      {"line feed in a mixed field", 3, "12\n34", "12"},
      {"double-byte in a single-byte field", 2, "aあb", "a"},
      {"single-byte in a double-byte field", 4, "あいa", "あい"},
      {"all taken", 3, "aｱあb", "aｱあb"},
      {"a lead byte alone at the end", 3, "ab\x82", "ab"},
  };
  UINT choice = yorbolec::ID_OLEC_PASTE;
  auto previous = win::set_menu_chooser([&](const win::MenuRequest&) { return choice; });
  int id = 3001;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // MaxCntI is 20, longer than any clipboard text here, so a short result comes from the filter
    // and not from the limit.
    HWND f = add(Kind::Input, id++);
    set(f, d::Mode, Variant::i2(static_cast<int16_t>(c.mode)));
    set(f, d::MaxCntI, Variant::i2(20));
    set(f, d::ActFlag, Variant::i2(0));
    win::set_focus(f);
    win::open_clipboard(0);
    win::empty_clipboard();
    win::set_clipboard_text(c.clipboard);
    win::close_clipboard();
    win::inject_click(f, POINT{5, 5}, win::MouseButton::Right);
    win::pump_messages();
    EXPECT_EQ(get(f, com::DISPID_TEXT).as_text(), c.text_after);
  }
  win::set_menu_chooser(previous);
}

TEST_F(InputField, NoMenuInNumericModeOrUnarmed) {
  HWND f = add(Kind::Input, 3001);
  win::reset_menus();
  win::inject_click(f, POINT{5, 5}, win::MouseButton::Right);
  set(f, d::ActFlag, Variant::i2(0));  // numeric by default
  win::inject_click(f, POINT{5, 5}, win::MouseButton::Right);
  win::pump_messages();
  EXPECT_TRUE(win::menus_shown().empty());
}

// Binary mode keeps the carriage returns that the log check looks for. A file that cannot be
// opened gives an empty string, just as an empty file does.
std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(InputField, TraceLogIsOffUnlessASettingNamesItAndNeverForMaskedFields) {
  auto log = m_temp.dir() / "olec.spy";
  HWND f = add(Kind::Input1, 3001);
  set(f, d::InputID, Variant::i2(12));
  set(f, d::ActFlag, Variant::i2(0));
  win::set_focus(f);
  type("1");
  EXPECT_FALSE(std::filesystem::exists(log));
  platform::settings::set_override("OlecTraceFile", log.string());
  key(platform::win::VK_F5);
  std::string text = read_all(log);
  // InputID 12 is padded to four digits and the key code is in hexadecimal, 74 for F5. The line
  // ends in a carriage return and a line feed.
  EXPECT_NE(text.find("[CYorbOLECInput1Ctrl:0012] Start OnKeyDown(x74)\r\n"), std::string::npos) << text;
  struct stat st {};
  stat(log.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  HWND masked = add(Kind::Input1, 3002);
  set(masked, com::DISPID_FORECOLOR, Variant::color(0));
  set(masked, com::DISPID_BACKCOLOR, Variant::color(0));
  set(masked, d::Mode, Variant::i2(3));
  set(masked, d::MaxCntI, Variant::i2(8));
  set(masked, d::ActFlag, Variant::i2(0));
  win::set_focus(masked);
  // The other field's own lines (its focus loss) are not this one's.
  std::filesystem::remove(log);
  type("secret");
  // The text arrived, so the missing log below cannot be due to keys that never reached the field.
  EXPECT_EQ(get(masked, com::DISPID_TEXT).as_text(), "secret");
  key(platform::win::VK_RETURN);
  EXPECT_FALSE(std::filesystem::exists(log));
  platform::settings::clear_overrides();
}

struct ForeignLogCase {
  const char* name;
  // Prepares the entry at log before the trace is switched on. Cases without a link ignore target,
  // which then never exists and reads as (none).
  std::function<void(const std::filesystem::path& log, const std::filesystem::path& target)> make;
  const char* target_after;  // what the link's target holds afterwards
};

// A trace log that is a link, another account's file or a file open to
// others gets no line, and nothing it points at changes.
TEST_F(InputField, TraceLogRefusesLinksForeignFilesAndFilesOpenToOthers) {
  namespace fs = std::filesystem;
  const ForeignLogCase cases[] = {
      {"link to a file of ours",
       [](const fs::path& log, const fs::path& target) {
         { std::ofstream(target) << "kept"; }
         fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
         fs::create_symlink(target, log);
       },
       "kept"},
      {"link to nowhere", [](const fs::path& log, const fs::path& target) { fs::create_symlink(target, log); },
       "(none)"},
      {"readable by others",
       [](const fs::path& log, const fs::path&) {
         { std::ofstream(log) << "kept"; }
         fs::permissions(log, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
       },
       "(none)"},
      {"writable by the group",
       [](const fs::path& log, const fs::path&) {
         { std::ofstream(log) << "kept"; }
         fs::permissions(log, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write);
       },
       "(none)"},
      {"another account's",
       [](const fs::path& log, const fs::path&) {
         { std::ofstream(log) << "kept"; }
         fs::permissions(log, fs::perms::owner_read | fs::perms::owner_write);
         // Giving a file away takes root rights. Its mode is 0600, so the owner is the only thing
         // left to refuse.
         ASSERT_EQ(::chown(log.c_str(), testsupport::other_uid(), testsupport::other_gid()), 0);
       },
       "(none)"},
  };
  HWND f = add(Kind::Input1, 3001);
  set(f, d::InputID, Variant::i2(12));
  set(f, d::ActFlag, Variant::i2(0));
  win::set_focus(f);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto log = m_temp.dir() / ("olec" + std::to_string(n) + ".spy");
    // n goes up after both names are built, so a log and its target share a number and no case
    // meets another's files.
    auto target = m_temp.dir() / ("target" + std::to_string(n++));
    c.make(log, target);
    // lstat looks at the link itself, so it works for the link to nowhere and would show a link
    // replaced by a file.
    struct stat before {};
    ::lstat(log.c_str(), &before);
    platform::settings::set_override("OlecTraceFile", log.string());
    type("1");
    key(platform::win::VK_F5);
    platform::settings::clear_overrides();
    struct stat after {};
    ::lstat(log.c_str(), &after);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    // For the link to nowhere this shows that opening the log did not create the file behind it.
    EXPECT_EQ(fs::exists(target) ? read_all(target) : "(none)", c.target_after);
    if (fs::is_regular_file(fs::symlink_status(log))) {
      EXPECT_EQ(read_all(log), "kept");
    }
  }
}

// The empty field's caret sits ClrCnt and a half cells left of the
// right edge. The cell is read off the fields themselves: ten more
// ClrCnt move the caret ten cells left.
TEST_F(InputField, TheCaretStartsClrCntAndAHalfCellsFromTheRightEdge) {
  auto caret_x = [&](int id, int clr_cnt) {
    HWND f = add(Kind::Input, id, 400, 30);
    set(f, d::ClrCnt, Variant::i2(static_cast<int16_t>(clr_cnt)));
    set(f, d::Mode, Variant::i2(3));
    set(f, d::MaxCntI, Variant::i2(40));
    set(f, d::ActFlag, Variant::i2(0));
    win::set_focus(f);
    EXPECT_EQ(platform::win::caret_state().owner, f);
    return platform::win::caret_state().pos.x;
  };
  int x10 = caret_x(3001, 10), x20 = caret_x(3002, 20), x30 = caret_x(3003, 30);
  RECT client{};
  win::get_client_rect(win::find_control(3001), &client);
  // ClrCnt 30 puts the caret 20 cells further left than ClrCnt 10. With client.right at 400 and
  // cells 8 wide, the carets would be at 316 and 156, and 160 divided by 20 gives the 8 again.
  double cell = (x10 - x30) / 20.0;
  // Were ClrCnt ignored, the cell would come out as 0, and the test stops before comparing with
  // that.
  ASSERT_GT(cell, 4.0);
  EXPECT_NEAR(x10 - x20, cell * 10, 1.0);
  EXPECT_NEAR(client.right - x10, cell * 10.5, 1.6);
  EXPECT_NEAR(client.right - x30, cell * 30.5, 1.6);
}

TEST_F(InputField, CaretSitsAtTheTextBoxStartPlusTheTypedText) {
  HWND f = add(Kind::Input, 3001, 200, 30);
  set(f, d::ClrCnt, Variant::i2(10));
  set(f, d::Mode, Variant::i2(3));
  set(f, d::MaxCntI, Variant::i2(10));
  set(f, d::ActFlag, Variant::i2(0));
  win::set_focus(f);
  auto at0 = platform::win::caret_state();
  EXPECT_EQ(at0.owner, f);
  EXPECT_TRUE(at0.visible);
  type("AB");
  auto at2 = platform::win::caret_state();
  EXPECT_GT(at2.pos.x, at0.pos.x);
  EXPECT_EQ(at2.pos.y, at0.pos.y);
  win::set_focus(m_form);
  EXPECT_EQ(platform::win::caret_state().owner, 0u);
}

}  // namespace
}  // namespace olectest

namespace olectest {
namespace {

// The work copy holds 1023 bytes. After 1022 letters one byte is left, too little for a
// double-byte character, so that is dropped whole. The lengths rest on literals with two bytes to
// each such character.
TEST_F(InputField, AHostTextLongerThanTheWorkCopyIsCutOnACharacterBoundary) {
  HWND f = add(Kind::Input, 3001);
  std::string long_text = std::string(1022, 'a') + "あいう";
  set(f, com::DISPID_TEXT, Variant::text(long_text));
  EXPECT_EQ(get(f, com::DISPID_TEXT).as_text(), std::string(1022, 'a'));
  // The same limit applies to WM_SETTEXT. The temporary string lives until the call returns, which
  // is enough because the message is sent and not posted.
  win::send_message(f, win::WM_SETTEXT, 0, reinterpret_cast<LPARAM>(std::string(1100, 'b').c_str()));
  EXPECT_EQ(get(f, com::DISPID_TEXT).as_text().size(), 1023u);
  EXPECT_EQ(yorbolec::cut_to("aあ", 2), "a");
  EXPECT_EQ(yorbolec::cut_to("aあ", 3), "aあ");
}

}  // namespace
}  // namespace olectest

namespace olectest {
namespace {

// The host's font must not decide the caret's height, which is compared with the text height of a
// fresh device context into which no font was selected.
TEST_F(InputField, AFontSetByTheHostGivesTheCaretTheMetricsOfTheMinchoFont) {
  HWND f = add(Kind::Input, 3001, 200, 40);
  set(f, com::DISPID_FONT, Variant::font({"ＭＳ ゴシック", 240000, 400, 128}));
  set(f, d::ActFlag, Variant::i2(0));
  win::set_focus(f);
  auto caret = platform::win::caret_state();
  // Measured with the desktop's font, whatever the field's font says.
  HDC dc = g::create_compatible_dc(0);
  SIZE s{};
  g::get_text_extent_point(dc, "ABCD1234あ", 10, &s);
  g::delete_dc(dc);
  EXPECT_EQ(caret.height, s.cy);
}

}  // namespace
}  // namespace olectest
