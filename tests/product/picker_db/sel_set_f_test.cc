/*
 * Drives SelSetF with scripted keys and clicks and checks the result word, the code and text
 * handed back and the shared name cache behind them. Mode 1, reached through pick(), opens the
 * list dialog; mode 2, called directly, turns a code into its text without a list. Rows have to be
 * inserted before the first opening, because that opening fills the cache and later ones list from
 * it. The tests also pin down what must stay untouched when nothing is chosen.
 */
#include "product/pickers/sel_set_f.h"

#include <sys/wait.h>
#include <unistd.h>

#include "product/setup/session_state.h"
#include "tests/product/picker_db/picker_fixture.h"

namespace {

using pickertest::PickerDb;
namespace pw = platform::win;
using pickers::NameCache;

class SelSetFTest : public PickerDb {
 protected:
  // Inserted as 12, 5, 30 on purpose out of order, so a list showing 5, 12, 30 proves the sorting.
  // Row 0 is then code 5, row 1 code 12 and row 2 code 30.
  void makers() {
    maker(3, 12, "トヨタ", "ﾄﾖﾀ");
    maker(3, 5, "日産", "ﾆｯｻﾝ");
    maker(3, 30, "マツダ", "ﾏﾂﾀﾞ");
  }
  // The code is passed as void* because its width depends on the group: a WORD for group 1, a
  // single byte for group 25.
  WORD pick(pw::InputScript s, BYTE group, void* code, char* text, WORD mask = 0, BYTE detail = 0) {
    pw::ScriptedInput input(std::move(s));
    // In these tests a pick that changes the code gives 2 and one that keeps it gives 1. Esc also
    // gives 2 but leaves code and text alone, so the result must be read together with the code.
    WORD r = SelSetF(pcc(), owner, 1, mask, group, detail, code, text);
    shown = input.boxes_shown();
    return r;
  }
  std::vector<pw::MessageBoxRequest> shown;
};

TEST_F(SelSetFTest, FirstOpeningLoadsTheCacheLaterOnesListIt) {
  makers();
  // Code 12 opens the list on row 1; one step down reaches row 2, so Enter hands back 30.
  WORD code = 12;
  char text[21] = "";
  pw::InputScript s;
  look(s, 1000).key(pw::VK_DOWN).key(pw::VK_RETURN);
  EXPECT_EQ(pick(std::move(s), 1, &code, text), 2);
  EXPECT_EQ(title, "車輌Ｍ 選択");
  EXPECT_EQ(lines, (std::vector<std::string>{"日産", "トヨタ", "マツダ"}));  // in code order
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(code, 30);
  EXPECT_EQ(dispatchtest::trimmed(text), "マツダ");
  EXPECT_EQ(setup::shared_session().T030Sw, 1);
  EXPECT_EQ(setup::shared_session().CarNameCount, 3);

  // The table is gone: the cache still lists every entry.
  role->value("DROP TABLE f030;");
  // The code is still 30 from the first pick, so the list opens on row 2 and Enter changes
  // nothing, which gives 1.
  pw::InputScript again;
  look(again, 1000).key(pw::VK_RETURN);
  EXPECT_EQ(pick(std::move(again), 1, &code, text), 1);
  EXPECT_EQ(lines.size(), 3u);
  EXPECT_EQ(selected, 2);
  // Another process sees the same cache.
  pid_t child = fork();
  // The child leaves through _exit so that it runs no teardown or destructors on what it inherited
  // from the parent. Its exit status carries the verdict, since a failed expectation there would
  // not reach the parent's results.
  if (child == 0)
    _exit(dispatchtest::trimmed(pickers::cache_find(NameCache::Car, 5).value_or("").c_str()) == "日産" ? 0 : 1);
  int status = 0;
  waitpid(child, &status, 0);
  // The exit status means something only after a normal exit, so WIFEXITED is tested first.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The fixture leaves the count at 0. With the switch already at 1 the three rows in the table are
// not read, and the picker ends with 32 without needing any input.
TEST_F(SelSetFTest, SwitchSetOutsideWithAnEmptyCacheListsNothing) {
  makers();
  setup::shared_session().T030Sw = 1;
  WORD code = 0;
  char text[21] = "keep";
  EXPECT_EQ(pick(pw::InputScript(), 1, &code, text), 32);
  EXPECT_STREQ(text, "keep");
  EXPECT_EQ(pick(pw::InputScript(), 9, &code, text), 32);  // a kind without a list
}

// Code 0 gives 20 blanks and is not cached. Code 99 has no row, yet its answer is cached like that
// of code 7, which brings the count to 2.
TEST_F(SelSetFTest, ModeTwoAnswersFromTheCacheAndCachesWhatItReads) {
  maker(4, 7, "優良社", "ﾕｳﾘｮｳ");
  WORD code = 0;
  char text[21] = "";
  EXPECT_EQ(SelSetF(pcc(), owner, 2, 0, 2, 0, &code, text), 1);
  EXPECT_STREQ(text, "                    ");
  EXPECT_EQ(setup::shared_session().PartNameCount, 0);
  code = 99;
  EXPECT_EQ(SelSetF(pcc(), owner, 2, 0, 2, 0, &code, text), 1);
  EXPECT_STREQ(text, "異常                ");
  code = 7;
  EXPECT_EQ(SelSetF(pcc(), owner, 2, 0, 2, 0, &code, text), 1);
  EXPECT_EQ(dispatchtest::trimmed(text), "優良社");
  EXPECT_EQ(setup::shared_session().PartNameCount, 2);
  // With the table dropped, the text for 99 can come only from the cache.
  role->value("DROP TABLE f040;");
  code = 99;
  EXPECT_EQ(SelSetF(pcc(), owner, 2, 0, 2, 0, &code, text), 1);
  EXPECT_STREQ(text, "異常                ");  // the cached answer
  // Kind 33 does nothing; other kinds report.
  std::strcpy(text, "keep");
  EXPECT_EQ(SelSetF(pcc(), owner, 2, 0, 33, 0, &code, text), 1);
  // Group 25 has a list in mode 1 but no text in mode 2: the call shows one message box, answered
  // here by the script, and leaves the text as it was.
  pw::ScriptedInput input(pw::InputScript().answer(pw::IDOK));
  EXPECT_EQ(SelSetF(pcc(), owner, 2, 0, 25, 4, &code, text), 1);
  ASSERT_EQ(input.boxes_shown().size(), 1u);
  EXPECT_EQ(input.boxes_shown()[0].text, "SelSetF(SET) Cnt Error GroupCnt=25 DetailCnt=4");
  EXPECT_STREQ(text, "keep");
}

// No row is inserted, so the new-entry line stands alone. The incoming code 5 matches no line, and
// Enter still picks that line and hands back 0.
TEST_F(SelSetFTest, SuppliersWithTheNewEntryLine) {
  WORD code = 5;
  char text[21] = "";
  pw::InputScript s;
  look(s, 1000).key(pw::VK_RETURN);
  EXPECT_EQ(pick(std::move(s), 33, &code, text, 0, 1), 2);
  EXPECT_EQ(title, "仕入先 選択");
  EXPECT_EQ(lines, (std::vector<std::string>{"新規登録"}));
  EXPECT_EQ(code, 0);
  EXPECT_STREQ(text, "新規登録");
}

TEST_F(SelSetFTest, CustomerClassesKeepTheirCodeInOneByte) {
  makers();
  struct {
    // Two BYTE members lie side by side, so a code written as a WORD would overwrite the guard.
    BYTE code;
    BYTE guard;
  } place{30, 0xAA};
  char text[21] = "";
  pw::InputScript s;
  look(s, 1000).key(pw::VK_UP).key(pw::VK_RETURN);
  EXPECT_EQ(pick(std::move(s), 25, &place.code, text, 64), 2);
  EXPECT_EQ(selected, 2);
  EXPECT_FALSE(kana_button_visible);
  EXPECT_EQ(place.code, 12);
  EXPECT_EQ(place.guard, 0xAA);
}

TEST_F(SelSetFTest, EndingsAndKeys) {
  makers();
  // Each mask bit admits one ending, and the result is that same bit: 64 for the button, 16 for
  // Home, 8 for F12. With mask 0 the four keys before Esc leave two beeps and two commands at the
  // owner, and the dialog stays open until Esc.
  struct Case {
    WORD mask;
    std::function<void(pw::InputScript&)> input;
    WORD result;
  } cases[] = {
      {64, [](pw::InputScript& s) { s.click(1006); }, 64},
      {16, [](pw::InputScript& s) { s.key(pw::VK_HOME); }, 16},
      {8, [](pw::InputScript& s) { s.key(pw::VK_F12); }, 8},
      {0, [](pw::InputScript& s) { s.key(pw::VK_HOME).key(pw::VK_F12).key(pw::VK_F1).key(pw::VK_F13).key(pw::VK_ESCAPE); }, 2},
  };
  for (const Case& c : cases) {
    // Commands and beeps pile up across the loop, so both are emptied before each case is counted.
    commands.clear();
    pw::reset_beeps();
    WORD code = 5;
    char text[21] = "keep";
    pw::InputScript s;
    c.input(s);
    EXPECT_EQ(pick(std::move(s), 1, &code, text, c.mask), c.result);
    EXPECT_EQ(code, 5);
    EXPECT_STREQ(text, "keep");
    if (c.mask == 0) {
      EXPECT_EQ(pw::beeps().size(), 2u);
      EXPECT_EQ(commands, (std::vector<int>{57670, 202}));
    }
  }
}

TEST_F(SelSetFTest, KanaSearchButtonHandsOverToTheKanaPicker) {
  makers();
  struct {
    BYTE code;
    BYTE guard;
  } place{0, 0xAA};
  char text[21] = "keep";
  pw::InputScript s;
  // Mask 8192 makes button 1007 visible. One script serves both dialogs: after the click its
  // remaining steps go to the kana picker.
  look(s, 1000)
      .click(1007)
      .chars("ﾏ")
      .key(pw::VK_RETURN)
      .then("look", [this] {
        // Only the title is taken here. A second look() would overwrite kana_button_visible with
        // the state of control 1007 in the kana dialog.
        HWND list = pw::find_control(1012);
        title = pw::get_window_text(pw::get_parent(list));
      })
      .key(pw::VK_RETURN);
  EXPECT_EQ(pick(std::move(s), 25, &place.code, text, 8192), 1);
  EXPECT_TRUE(kana_button_visible);
  EXPECT_EQ(title, "車輌Ｍ カナ選択");
  EXPECT_EQ(place.code, 30);
  EXPECT_EQ(place.guard, 0xAA);  // the picker's u16 never lands beside the byte
  EXPECT_STREQ(text, "keep");
}

}  // namespace
