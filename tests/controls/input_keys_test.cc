// The key and character scripts of the input fields: events, beeps, the
// commands posted to the host, message boxes and the numeric, ANK and KNJ
// cases.
#include <functional>

#include "controls/input_field.h"
#include "olec_fixture.h"
#include "tests/support/scripted_boxes.h"

namespace olectest {
namespace {

using com::Variant;
namespace d = yorbolec::dispid;

struct Returned {
  int value;
  std::string text;
  friend bool operator==(const Returned&, const Returned&) = default;
};

// googletest finds this function by its name and prints failed comparisons with it. The quotes
// make trailing blanks visible, which matter in the padded texts.
void PrintTo(const Returned& r, std::ostream* os) { *os << "(" << r.value << ", \"" << r.text << "\")"; }

class InputKeys : public OlecTest {
 protected:
  // A field with these properties, armed with `act_flag` and focused.
  HWND field(Kind kind, int mode, int max_i, int max_d, int act_flag, const std::string& text = "") {
    // The text goes in before ActFlag and the focus comes last, so the field is complete when its
    // input starts. The ID is 3001 even if an earlier field is still there.
    HWND f = add(kind, 3001);
    set(f, d::Mode, Variant::i2(static_cast<int16_t>(mode)));
    set(f, d::MaxCntI, Variant::i2(static_cast<int16_t>(max_i)));
    set(f, d::MaxCntD, Variant::i2(static_cast<int16_t>(max_d)));
    set(f, d::ClrCnt, Variant::i2(10));
    if (!text.empty()) set(f, com::DISPID_TEXT, Variant::text(text));
    set(f, d::ActFlag, Variant::i2(static_cast<int16_t>(act_flag)));
    win::set_focus(f);
    return f;
  }
  std::vector<Returned> returns() const {
    std::vector<Returned> out;
    for (auto& e : events)
      if (e.id == 1) out.push_back({e.args[0].as_i2(), e.args[1].as_text()});
    return out;
  }
  static std::string text_of(HWND f) { return get(f, com::DISPID_TEXT).as_text(); }
  static size_t beeps() { return win::beeps().size(); }
};

// One step of a script: a key, a key with a Shift key held, or characters.
struct Step {
  // Key and ShiftKey use vk, Chars uses chars; the member not used stays empty.
  enum { Key, ShiftKey, Chars } kind;
  UINT vk = 0;
  std::string chars;
};
Step K(UINT vk) { return {Step::Key, vk, {}}; }
Step SK(UINT vk) { return {Step::ShiftKey, vk, {}}; }
Step C(std::string s) { return {Step::Chars, 0, std::move(s)}; }

struct Script {
  const char* name;
  Kind kind;
  int mode, max_i, max_d, act_flag;
  std::string text;
  std::vector<Step> steps;
  // Outside numeric mode the texts come padded to MaxCntI: ab with MaxCntI 10 returns with eight
  // blanks, and Mode 4 pads with double-byte ones. Typed numbers are not padded, so 12- with
  // MaxCntI 5 returns just -12.
  std::vector<Returned> returned;
  std::string text_after;  // the field's Text after the script
  // Tells whether there was any beep at all, not how many.
  bool beeped;
  std::vector<UINT> to_frame;  // commands posted to the grandparent
};

// Each script gets a new field with the caret at 0, where typing overwrites. The steps are sent
// and pumped one at a time, and only then are the returns, the Text, the beeps and the commands
// compared. An empty list in a script means that nothing of that kind may happen.
TEST_F(InputKeys, Scripts) {
  using namespace platform::win;
  // Overwriting leaves no half character: in Aあ, x replaces A and y the first byte of あ, whose
  // second byte becomes a blank. A blank inserted before abあ makes five bytes; cut to MaxCntI 4,
  // the half character again becomes a blank. For a numeric return the host's " 1,234 " loses its
  // leading blank and the comma, and the blank behind the digits becomes 0, so 12340 goes out
  // while Text stays. In 12.345. with two decimals the 5 and the second point are refused, leaving
  // 12.34.
  const Script scripts[] = {
      {"CmdIn F3 with 512", Kind::CmdIn, 3, 10, 0, 512, "ab", {K(VK_F3)}, {{512, "ab        "}}, "ab", false, {}},
      {"Input ignores F3", Kind::Input, 3, 10, 0, 512, "ab", {K(VK_F3)}, {}, "ab", false, {}},
      {"Esc without 64", Kind::Input, 3, 4, 0, 8, "", {K(VK_ESCAPE)}, {}, "", true, {}},
      {"Esc with 64", Kind::Input, 3, 4, 0, 64, "", {K(VK_ESCAPE)}, {{64, "    "}}, "", true, {}},
      {"numeric 3.0", Kind::Input, 1, 3, 0, 0, "", {C("1234"), K(VK_RETURN)}, {{0, "123"}}, "123", true, {}},
      {"numeric 5.2", Kind::Input, 1, 5, 2, 0, "", {C("12.345."), K(VK_RETURN)}, {{0, "12.34"}}, "12.34", true, {}},
      {"numeric minus", Kind::CmdIn, 1, 5, 0, 0, "", {C("12-")}, {{0, "-12"}}, "-12", false, {}},
      {"numeric minus at full", Kind::CmdIn, 1, 2, 0, 0, "", {C("12-")}, {}, "12", true, {}},
      {"numeric plus", Kind::CmdIn, 1, 5, 0, 0, "", {C("7+")}, {{0, "7"}}, "7", false, {}},
      {"numeric refuses kanji", Kind::Input, 1, 5, 0, 0, "", {C("1あa")}, {}, "1", true, {}},
      {"host text normalised", Kind::Input, 1, 6, 0, 0, " 1,234 ", {K(VK_RETURN)}, {{0, "12340"}}, " 1,234 ", false, {}},
      {"decimals keep blanks", Kind::Input, 1, 5, 2, 0, " 1 2-3: .5 ", {K(VK_TAB)}, {{0, "10230.5 "}}, " 1 2-3: .5 ",
       false, {}},
      {"ANK refuses kanji", Kind::Input, 2, 6, 0, 0, "", {C("aあｶ"), K(VK_RETURN)}, {{0, "aｶ    "}}, "aｶ", true, {}},
      {"KNJ refuses single", Kind::Input, 4, 5, 0, 0, "", {C("aあ"), K(VK_RETURN)}, {{0, "あ　　"}}, "あ", true, {}},
      {"MIX too long", Kind::Input, 3, 3, 0, 0, "", {C("abあ"), K(VK_RETURN)}, {{0, "ab "}}, "ab", true, {}},
      {"control char beeps", Kind::Input, 3, 3, 0, 0, "", {C("\x01")}, {}, "", true, {}},
      {"PgUp allowed", Kind::Input, 3, 2, 0, 4, "", {K(VK_PRIOR)}, {{4, "  "}}, "", false, {}},
      {"PgUp refused", Kind::Input, 3, 2, 0, 2, "", {K(VK_PRIOR)}, {}, "", true, {205}},
      {"F9 allowed", Kind::CmdIn, 3, 2, 0, 2, "", {K(VK_F9)}, {{2, "  "}}, "", false, {}},
      {"Home and F5", Kind::Input, 3, 0, 0, 16, "", {K(VK_F5)}, {{16, ""}}, "", false, {}},
      {"F12 refused", Kind::Input, 3, 0, 0, 16, "", {K(VK_F12)}, {}, "", true, {}},
      {"Up refused", Kind::Input, 3, 0, 0, 16, "", {K(VK_UP)}, {}, "", true, {209}},
      {"Up allowed", Kind::Input, 3, 0, 0, 8, "", {K(VK_UP)}, {{8, ""}}, "", false, {}},
      {"Down always", Kind::Input, 3, 0, 0, 8, "", {K(VK_DOWN)}, {}, "", true, {210}},
      {"Shift+Tab on Input", Kind::Input, 3, 0, 0, 8, "", {SK(VK_TAB)}, {{8, ""}}, "", false, {}},
      {"Shift+Tab on Input1", Kind::Input1, 3, 0, 0, 8, "", {SK(VK_TAB)}, {{0, ""}}, "", false, {}},
      {"Tab on CmdIn", Kind::CmdIn, 3, 0, 0, 8, "", {SK(VK_TAB)}, {{0, ""}}, "", false, {}},
      {"F1 F2 F13", Kind::Input, 3, 0, 0, 0, "", {K(VK_F1), K(VK_F2), K(VK_F13)}, {}, "", false, {57670, 2, 202}},
      {"Shift+F11", Kind::Input, 3, 4, 0, 0, "ab", {SK(VK_F11)}, {}, "ab", false, {202}},
      {"F11 clears", Kind::Input, 3, 4, 0, 0, "ab", {K(VK_F11)}, {}, "", false, {}},
      {"End clears", Kind::Input, 3, 4, 0, 0, "ab", {K(VK_END), C("c")}, {}, "c", false, {}},
      {"End keeps with MaxCntI 0", Kind::Input, 3, 0, 0, 0, "ab", {K(VK_END)}, {}, "ab", false, {}},
      {"overwrite single over kanji", Kind::Input, 3, 10, 0, 0, "Aあ", {C("xy")}, {}, "xy ", false, {}},
      {"overwrite kanji over single+kanji", Kind::Input, 3, 10, 0, 0, "Aあb", {C("い")}, {}, "い b", false, {}},
      {"overwrite kanji over two singles", Kind::Input, 3, 10, 0, 0, "abc", {C("い")}, {}, "いc", false, {}},
      {"Left at 0 beeps", Kind::Input, 3, 10, 0, 0, "ab", {K(VK_LEFT)}, {}, "ab", true, {}},
      {"Right pads at the end", Kind::Input, 3, 4, 0, 0, "", {C("a"), K(VK_RIGHT), C("b")}, {}, "a b", false, {}},
      {"Right stops before MaxCntI", Kind::Input, 3, 2, 0, 0, "a", {K(VK_RIGHT), K(VK_RIGHT)}, {}, "a ", true, {}},
      {"Right over kanji", Kind::Input, 4, 6, 0, 0, "あい", {K(VK_RIGHT), C("う")}, {}, "あう", false, {}},
      {"Backspace", Kind::Input, 3, 6, 0, 0, "", {C("aあ"), K(VK_BACK), C("b")}, {}, "ab", false, {}},
      {"Backspace at 0", Kind::Input, 3, 6, 0, 0, "ab", {K(VK_BACK)}, {}, "ab", true, {}},
      {"Delete", Kind::Input, 3, 6, 0, 0, "あb", {K(VK_DELETE)}, {}, "b", false, {}},
      {"Insert cuts half a kanji", Kind::Input, 3, 4, 0, 0, "aあい", {K(VK_INSERT)}, {}, " aあ", false, {}},
      {"Insert cuts a kanji in half", Kind::Input, 3, 4, 0, 0, "abあ", {K(VK_INSERT)}, {}, " ab ", false, {}},
      {"numeric refuses editing", Kind::Input, 1, 4, 0, 0, "12", {K(VK_INSERT), K(VK_DELETE)}, {}, "12", true, {}},
  };
  for (auto& s : scripts) {
    SCOPED_TRACE(s.name);
    // The records are cleared after the previous field was destroyed and before the new one is
    // made, so nothing that its end caused counts for this script.
    events.clear();
    frame_commands.clear();
    win::reset_beeps();
    HWND f = field(s.kind, s.mode, s.max_i, s.max_d, s.act_flag, s.text);
    for (auto& step : s.steps) {
      if (step.kind == Step::Key) key(step.vk);
      if (step.kind == Step::ShiftKey) key_with(VK_LSHIFT, step.vk);
      if (step.kind == Step::Chars) type(step.chars);
    }
    EXPECT_EQ(returns(), s.returned);
    EXPECT_EQ(text_of(f), s.text_after);
    EXPECT_EQ(beeps() > 0, s.beeped);
    EXPECT_EQ(frame_commands, s.to_frame);
    win::destroy_window(f);
  }
}

// With MaxCntD 0 a decimal point brings up a message box, whose caption tells the kind of field:
// [InCtl] for Input and [CiCtl] for CmdIn. Two answers are prepared, one for each box.
TEST_F(InputKeys, PointWithoutDecimalsShowsTheMessageAndKeepsTheFocus) {
  testsupport::ScriptedBoxes boxes({platform::win::IDOK, platform::win::IDOK});
  HWND f = field(Kind::Input, 1, 3, 0, 0);
  type("1.");
  HWND c = field(Kind::CmdIn, 1, 3, 0, 0);
  type(".");
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].text, "小数点 入力不可");
  EXPECT_EQ(boxes.shown()[0].caption, "[InCtl] 入力制限");
  EXPECT_EQ(boxes.shown()[1].caption, "[CiCtl] 入力制限");
  // The digit typed before the point stays; only the point is refused.
  EXPECT_EQ(text_of(f), "1");
  EXPECT_EQ(win::get_focus(), c);
}

// The two bytes make one double-byte character but come in separate calls, each with its own pump.
// The field has to hold the first one back without showing it in Text. The caret counts bytes,
// hence 2 after one character.
TEST_F(InputKeys, LeadByteWaitsForItsTrailByte) {
  HWND f = field(Kind::Input, 3, 6, 0, 0);
  type("\x82");
  EXPECT_EQ(text_of(f), "");
  type("\xA0");
  EXPECT_EQ(text_of(f), "\x82\xA0");
  auto c = std::dynamic_pointer_cast<yorbolec::InputField>(control(f));
  EXPECT_EQ(c->caret(), 2u);
}

// The field sits directly on a top-level window, so there is no grandparent to post to. Up then
// posts its 209 to the parent, while F1, which posts 57670 to the frame in the scripts, posts
// nothing here.
TEST_F(InputKeys, UpWithoutGrandparentGoesToTheParentAndF1DoesNothing) {
  HWND top = win::create_window({.class_name = "Top",
                                 .style = win::WS_VISIBLE,
                                 .proc = [this](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                   // The form's list is borrowed for this window's commands, as
                                   // the fixture's own form has no part in the test.
                                   if (m == win::WM_COMMAND) form_commands.push_back(LOWORD(wp));
                                   return win::def_window_proc(w, m, wp, lp);
                                 },
                                 .cx = 300,
                                 .cy = 100});
  // The fixture's handler belongs to its own form, so without this one the check for no returns
  // would prove nothing.
  com::set_event_handler(top, [this](HWND, int id, com::DISPID e, const std::vector<Variant>& a) {
    events.push_back({id, e, a});
  });
  HWND f = com::create_control(yorbolec::control_clsid(Kind::Input), top, 3001, RECT{0, 0, 100, 20}, win::WS_VISIBLE);
  set(f, d::ActFlag, Variant::i2(0));
  win::set_focus(f);
  key(platform::win::VK_F1);
  key(platform::win::VK_UP);
  EXPECT_TRUE(returns().empty());
  EXPECT_EQ(form_commands, std::vector<UINT>{209});
  EXPECT_EQ(win::get_focus(), f);
}

// Queued input goes to the focused window, so these keys are sent straight to the field that has
// lost the focus. With the focus, Down would post 210 and Left at caret 0 would beep, as the
// scripts show; without it neither may happen.
TEST_F(InputKeys, KeysPostedToAFieldWithoutTheFocusSkipTheFocusedActions) {
  HWND f = field(Kind::Input, 3, 4, 0, 0, "ab");
  HWND other = add(Kind::Input, 3002, 100, 20, 10, 60);
  set(other, d::ActFlag, Variant::i2(0));
  win::set_focus(other);
  win::send_message(f, win::WM_KEYDOWN, platform::win::VK_DOWN, 0);
  win::send_message(f, win::WM_KEYDOWN, platform::win::VK_LEFT, 0);
  win::pump_messages();
  EXPECT_TRUE(frame_commands.empty());
  EXPECT_TRUE(win::beeps().empty());
}

}  // namespace
}  // namespace olectest
