#include "product/pickers/kana_select.h"

#include "tests/product/picker_db/picker_fixture.h"

namespace {

using pickertest::PickerDb;
namespace pw = platform::win;

class KanaSelectTest : public PickerDb {
 protected:
  WORD select(pw::InputScript s, BYTE master, WORD* code, const char* preset = nullptr, WORD mask = 64) {
    pw::ScriptedInput input(std::move(s));
    WORD r = Select(pcc(), owner, mask, master, 1, code, preset);
    shown = input.boxes_shown();
    return r;
  }
  std::vector<pw::MessageBoxRequest> shown;
};

TEST_F(KanaSelectTest, PresetPrefixSearchesAtOnceInKanaOrder) {
  maker(3, 1, "トヨタ", "ﾄﾖﾀ");
  maker(3, 2, "東京車", "ﾄｳｷｮｳ");
  maker(3, 3, "日産", "ﾆｯｻﾝ");
  WORD code = 0;
  pw::InputScript s;
  look(s, 1012).key(pw::VK_DOWN).key(pw::VK_RETURN);
  EXPECT_EQ(select(std::move(s), 1, &code, "ﾄ"), 1);
  EXPECT_EQ(title, "車輌Ｍ カナ選択");
  EXPECT_EQ(lines, (std::vector<std::string>{"東京車", "トヨタ"}));
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(code, 1);
}

TEST_F(KanaSelectTest, NoMatchShowsTheMessageThenAsksTheField) {
  maker(3, 7, "日産", "ﾆｯｻﾝ");
  WORD code = 0;
  pw::InputScript s;
  s.answer(pw::IDOK).chars("ﾆ").key(pw::VK_RETURN);
  look(s, 1012).key(pw::VK_RETURN);
  EXPECT_EQ(select(std::move(s), 1, &code, "ﾄ"), 1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "該当するカナの車輌Ｍは、有りません。");
  EXPECT_EQ(shown[0].caption, "R7714070");
  EXPECT_EQ(lines, (std::vector<std::string>{"日産"}));
  EXPECT_EQ(code, 7);
}

// Stored kana holding the quote, the backslash and the LIKE wildcards are
// matched as data: each prefix finds its own row only.
TEST_F(KanaSelectTest, QuotesBackslashesAndWildcardsAreData) {
  maker(4, 1, "引用", "ｱ'ｲ");
  maker(4, 2, "逆斜線", "ｱ\\ｲ");
  maker(4, 3, "百分", "ｱ%ｲ");
  maker(4, 4, "下線", "ｱ_ｲ");
  maker(4, 5, "普通", "ｱXｲ");
  struct Case {
    const char* typed;
    const char* name;
  } cases[] = {{"ｱ'", "引用"}, {"ｱ\\", "逆斜線"}, {"ｱ%", "百分"}, {"ｱ_", "下線"}};
  for (const Case& c : cases) {
    // Master 2 ignores presets: the prefix goes through the field.
    WORD code = 0;
    pw::InputScript s;
    s.then("type", [&] {
      HWND field = pw::find_control(3001);
      platform::com::set_property(platform::com::dispatch_of(field), -517, platform::com::Variant::text(c.typed));
    }).key(pw::VK_RETURN);
    look(s, 1012).key(pw::VK_RETURN);
    EXPECT_EQ(select(std::move(s), 2, &code), 1) << c.typed;
    EXPECT_EQ(lines, (std::vector<std::string>{c.name})) << c.typed;
  }
}

TEST_F(KanaSelectTest, MembersShowBothNames) {
  member(11, "山田", "ﾔﾏﾀﾞ", "太郎");
  member(12, "山本", "ﾔﾏﾓﾄ", "花子");
  WORD code = 0;
  pw::InputScript s;
  s.chars("ﾔﾏ").key(pw::VK_RETURN);
  look(s, 1012).key(pw::VK_END).key(pw::VK_RETURN);
  EXPECT_EQ(select(std::move(s), 26, &code, "ﾔ"), 1);  // the preset is the vehicle master's only
  EXPECT_EQ(title, "会員 カナ選択");
  EXPECT_EQ(lines, (std::vector<std::string>{"山田　　　　　　　　:太郎", "山本　　　　　　　　:花子"}));
  EXPECT_EQ(code, 12);
}

TEST_F(KanaSelectTest, EscInTheField) {
  WORD code = 77;
  pw::reset_beeps();
  // Empty entry: a beep and the field again; with text: 取消 (64).
  EXPECT_EQ(select(pw::InputScript().key(pw::VK_RETURN).chars("ｱ").key(pw::VK_ESCAPE), 1, &code), 64);
  EXPECT_GE(pw::beeps().size(), 1u);
  EXPECT_EQ(code, 77);
  EXPECT_EQ(select(pw::InputScript().key(pw::VK_HOME), 1, &code, nullptr, 16), 16);
}

TEST_F(KanaSelectTest, EscInTheListEndsWithTheCancelCommand) {
  maker(3, 9, "日産", "ﾆｯｻﾝ");
  WORD code = 77;
  // After the message the field waits again; Esc in the list then ends with 2.
  EXPECT_EQ(select(pw::InputScript().answer(pw::IDOK).chars("ﾆ").key(pw::VK_RETURN).key(pw::VK_ESCAPE), 1, &code,
                   "ﾄ"),
            2);
  EXPECT_EQ(code, 77);
}

TEST_F(KanaSelectTest, ButtonsWhileTheFieldWaitsGoToTheField) {
  WORD code = 5;
  pw::reset_beeps();
  // 了解 beeps; 取消 becomes Esc in the field (empty: asked again); 終了 ends.
  EXPECT_EQ(select(pw::InputScript().click(1013).click(1015), 1, &code, nullptr, 16 | 64), 16);
  EXPECT_GE(pw::beeps().size(), 1u);
  EXPECT_EQ(code, 5);
}

TEST_F(KanaSelectTest, ListStopsAtTheCodeLineBlock) {
  for (int i = 1; i <= 1003; ++i) maker(3, static_cast<uint16_t>(i), "社", "ｶ");
  WORD code = 0;
  pw::InputScript s;
  look(s, 1012).key(pw::VK_END).key(pw::VK_RETURN);
  EXPECT_EQ(select(std::move(s), 1, &code, "ｶ"), 1);
  EXPECT_EQ(lines.size(), 1000u);
  EXPECT_NE(code, 0);
}

}  // namespace
