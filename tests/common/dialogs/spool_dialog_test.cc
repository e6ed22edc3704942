// The spool dialog by key scripts: the answer, the range word, the beeps.
#include "common/dialogs/olec_wrappers.h"
#include "common/dialogs/spool_dialog.h"
#include "olec_fixture.h"
#include "platform/win/input.h"
#include "platform/win/keys.h"

namespace olectest {
namespace {

using win::InputScript;
namespace vk = platform::win;

// Finds the open dialog through its first page field and supplies a colour table for it.
class SpoolDialog : public OlecTest {
 protected:
  static HWND dialog() { return win::get_parent(win::find_control(3001)); }
  COLORREF colors[21] = {};
  void SetUp() override {
    OlecTest::SetUp();
    // Each entry gets its own grey, so a control that took its colour from the wrong index would
    // show it: entry 4 is 0x050505 and entry 8 is 0x090909.
    for (int i = 0; i < 21; ++i) colors[i] = 0x010101u * static_cast<COLORREF>(i + 1);
  }
};

// One run of the dialog: the page total, the keys that drive it, and the expected answer, range
// word and number of beeps.
struct SpoolCase {
  const char* name;
  uint16_t total;
  std::function<void(InputScript&)> keys;
  int answer;
  DWORD range;
  size_t beeps;
};

// The numeric command field also beeps at the Esc character that follows
// the Esc key it has already taken.
constexpr size_t kEscBeep = 1;

// The arguments run last, then first, to match the word: the last page is in the high 16 bits and
// the first in the low. range(12, 1) is 0x000C0001.
DWORD range(DWORD last, DWORD first) { return last << 16 | first; }

TEST_F(SpoolDialog, AnswersAndRanges) {
  // Enters a page number in the field that has the focus. Enter either moves on or, if the page is
  // refused, beeps and leaves the same field waiting.
  auto retype = [](InputScript& s, const char* page) { s.key(vk::VK_END).chars(page).key(vk::VK_RETURN); };
  const SpoolCase cases[] = {
      {"F3 prints all", 12, [](InputScript& s) { s.key(vk::VK_F3); }, 1, range(12, 1), 0},
      {"1 typed prints", 12, [](InputScript& s) { s.chars("1").key(vk::VK_RETURN); }, 1, range(12, 1), 0},
      {"change to 3-5", 12,
       [&](InputScript& s) {
         // F4 moves from the prompt to the first page. After the first and last pages are
         // accepted, focus is back at the prompt, where F3 prints.
         s.key(vk::VK_F4);
         retype(s, "3");
         retype(s, "5");
         s.key(vk::VK_F3);
       },
       1, range(5, 3), 0},
      {"2 typed changes", 12,
       [&](InputScript& s) {
         // Typing 2 at the prompt does what F4 does, and typing 1 does what F3 does.
         s.chars("2").key(vk::VK_RETURN);
         retype(s, "2");
         retype(s, "2");
         s.chars("1").key(vk::VK_RETURN);
       },
       1, range(2, 2), 0},
      {"7 beeps, 9 cancels", 12, [](InputScript& s) { s.chars("7").key(vk::VK_RETURN).chars("9").key(vk::VK_RETURN); },
       0, range(12, 1), 1},
      {"esc cancels", 12, [](InputScript& s) { s.key(vk::VK_ESCAPE); }, 0, range(12, 1), kEscBeep},
      {"first page 0, then above the total, then 4", 12,
       [&](InputScript& s) {
         // With 12 pages, 0 and 13 are refused as the first page and 4 is taken. Then 3 is refused
         // as the last page because it lies below 4, and 12 is taken. That makes three beeps and
         // the range 4 to 12.
         s.key(vk::VK_F4);
         retype(s, "0");
         retype(s, "13");
         retype(s, "4");
         retype(s, "3");  // below the first
         retype(s, "12");
         s.key(vk::VK_F3);
       },
       1, range(12, 4), 3},
      // 65,537 would read as 1 in 16 bits.
      {"a page past 16 bits", 12,
       [&](InputScript& s) {
         // The number has to be checked before it is cut to 16 bits, or it would pass as page 1.
         // After the beep, 2 and 2 are accepted, and they stay in the word even though Esc then
         // cancels.
         s.key(vk::VK_F4);
         s.key(vk::VK_END).chars("65537").key(vk::VK_RETURN);
         retype(s, "2");
         retype(s, "2");
         s.key(vk::VK_ESCAPE);
       },
       0, range(2, 2), 1 + kEscBeep},
      // No pages: changing goes straight back to the prompt.
      {"no pages", 0, [](InputScript& s) { s.key(vk::VK_F4).key(vk::VK_ESCAPE); }, 0, range(0, 1), kEscBeep},
      {"ＯＫ guide", 12, [](InputScript& s) { s.click(7001); }, 1, range(12, 1), 0},
      {"a guide the prompt does not take beeps", 12, [](InputScript& s) { s.click(7005).click(7003); }, 0,
       range(12, 1), 1 + kEscBeep},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The record of beeps carries over from case to case, so it is emptied before each run.
    win::reset_beeps();
    // Going in, the word has the total in its high half and 0 in the low. The call overwrites it
    // with the range, also when the answer is cancel.
    DWORD word = static_cast<DWORD>(c.total) << 16;
    InputScript s;
    c.keys(s);
    win::ScriptedInput input(std::move(s));
    EXPECT_EQ(Spool(m_frame, colors, &word), c.answer);
    EXPECT_EQ(word, c.range) << std::hex << word;
    EXPECT_EQ(win::beeps().size(), c.beeps);
  }
}

// Keys typed ahead, before the dialog has opened (Ctrl+P, 9, Enter at
// once): they wait behind the dialog's first step and reach the field it
// then focuses, in order.
TEST_F(SpoolDialog, KeysTypedBeforeItOpensReachItsField) {
  struct AheadCase {
    const char* name;
    const char* typed;  // characters, each followed by Enter
    int answer;
    size_t beeps;
  };
  const AheadCase cases[] = {{"9 cancels", "9", 0, 0}, {"1 prints", "1", 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    win::reset_beeps();
    // Nothing more comes: a key that went astray leaves the dialog waiting
    // for input the script does not have.
    win::ScriptedInput input{InputScript()};
    // These keys are posted before the call, so they are already waiting when the dialog starts. A
    // digit's character code is also its key code, which lets the character be pressed directly;
    // this would not work for most punctuation.
    for (const char* k = c.typed; *k; ++k) {
      win::press_key(static_cast<UINT>(*k));
      win::press_key(vk::VK_RETURN);
    }
    DWORD word = 12u << 16;
    EXPECT_EQ(Spool(m_frame, colors, &word), c.answer);
    EXPECT_EQ(win::beeps().size(), c.beeps);
  }
}

// The total is padded on the left to six characters, so 12 appears after four blanks. The page
// fields are just searched for their digits, which leaves their padding open.
TEST_F(SpoolDialog, OpensShowingTheTotalAndTheWholeRange) {
  DWORD word = 12u << 16;
  std::string total, first, last, prompt, ok_label;
  COLORREF field_fore = 0, field_back = 0;
  win::ScriptedInput input(InputScript()
                               .then("shown",
                                     [&] {
                                       HWND d = dialog();
                                       total = yorb32::CYorbOLECOutput::FromDlgItem(d, 4001).GetCaption();
                                       first = yorb32::CYorbOLECInput::FromDlgItem(d, 3001).GetText();
                                       last = yorb32::CYorbOLECInput::FromDlgItem(d, 3002).GetText();
                                       prompt = yorb32::CYorbOLECCmd::FromDlgItem(d, 5001).GetCaption();
                                       ok_label = yorb32::CYorbOLECAction::FromDlgItem(d, 7001).GetCaption();
                                       field_fore = yorb32::CYorbOLECInput::FromDlgItem(d, 3001).GetForeColor();
                                       field_back = yorb32::CYorbOLECInput::FromDlgItem(d, 3001).GetBackColor();
                                     })
                               .key(vk::VK_F3));
  EXPECT_EQ(Spool(m_frame, colors, &word), 1);
  EXPECT_EQ(total, "    12");
  EXPECT_NE(first.find('1'), std::string::npos);
  EXPECT_NE(last.find("12"), std::string::npos);
  EXPECT_EQ(prompt, "開始ＯＫですか？(ＯＫ=1,訂正=2,取消=9)");
  EXPECT_EQ(ok_label, "ＯＫ");
  EXPECT_EQ(field_fore, colors[4]);
  EXPECT_EQ(field_back, colors[8]);
}

// With no colour table every control keeps colours it can be read in.
TEST_F(SpoolDialog, WithoutAColourTableEveryTextStaysVisible) {
  DWORD word = 3u << 16;
  std::vector<std::pair<int, std::pair<COLORREF, COLORREF>>> seen;
  win::ScriptedInput input(InputScript()
                               .then("colours",
                                     [&] {
                                       HWND d = dialog();
                                       // Nine controls are listed here and ten guides are added
                                       // below, which makes the 19 checked after the call.
                                       std::vector<int> ids = {2001, 2002, 2003, 2004, 3001, 3002, 4001, 5001, 6001};
                                       for (int i = 7001; i <= 7010; ++i) ids.push_back(i);
                                       for (int id : ids) {
                                         // One wrapper class reads controls of several kinds. That
                                         // relies on the two colour properties being reached in
                                         // the same way on each of them.
                                         auto c = yorb32::CYorbOLECOutput::FromDlgItem(d, id);
                                         seen.push_back({id, {c.GetForeColor(), c.GetBackColor()}});
                                       }
                                     })
                               .key(vk::VK_F3));
  EXPECT_EQ(Spool(m_frame, nullptr, &word), 1);
  // Without this check the loop below would pass on an empty list.
  ASSERT_EQ(seen.size(), 19u);
  for (auto& [id, colours] : seen) EXPECT_NE(colours.first, colours.second) << id;
}

}  // namespace
}  // namespace olectest
