/*
 * Checks the message box wrappers for their style bits, the button they return and their effect on
 * the owner window. Scripted answers stand in for the user, and the recorded boxes show what would
 * have appeared. The fatal box ends the process, so its tests run it in a child and judge the exit
 * code and the output. Windows created by a test are cleared in TearDown, which keeps one test's
 * handlers from being called in the next.
 */
#include "common/util/message_box.h"

#include <gtest/gtest.h>

#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/unanswered.h"

namespace pw = platform::win;
using testsupport::ScriptedBoxes;

namespace {

class MessageBoxTest : public ::testing::Test {
 protected:
  void TearDown() override { pw::reset_windows(); }
};

struct VariantCase {
  const char* name;
  int (*call)(HWND, const char*, const char*);
  // The full expected style: the button set in the low digit plus the icon bits, so 0x24 is
  // MB_YESNO with the question icon 0x20.
  UINT style;
  int answer;
  int expected;
};

// These adapters give the four functions one signature for the table. The 0 means no extra style;
// the retry box takes no such argument.
int ok_cancel(HWND o, const char* c, const char* t) { return OkCancelMessageBox(o, c, t, 0); }
int yes_no(HWND o, const char* c, const char* t) { return YesNoMessageBox(o, c, t, 0); }
int yes_no_cancel(HWND o, const char* c, const char* t) { return YesNoCancelMessageBox(o, c, t, 0); }
int retry_cancel(HWND o, const char* c, const char* t) { return RetryCancelMessageBox(o, c, t); }

// In the last row the answer 0 stands for a box closed without a button, which has to come back as
// IDCANCEL.
const VariantCase kVariants[] = {
    {"ok/cancel ok", ok_cancel, 0x21, pw::IDOK, pw::IDOK},
    {"ok/cancel cancel", ok_cancel, 0x21, pw::IDCANCEL, pw::IDCANCEL},
    {"yes/no yes", yes_no, 0x24, pw::IDYES, pw::IDYES},
    {"yes/no no", yes_no, 0x24, pw::IDNO, pw::IDNO},
    {"yes/no/cancel cancel", yes_no_cancel, 0x23, pw::IDCANCEL, pw::IDCANCEL},
    {"yes/no/cancel no", yes_no_cancel, 0x23, pw::IDNO, pw::IDNO},
    {"retry/cancel retry", retry_cancel, 0x25, pw::IDRETRY, pw::IDRETRY},
    {"retry/cancel closed", retry_cancel, 0x25, 0, pw::IDCANCEL},
};

TEST_F(MessageBoxTest, EachVariantShowsItsStyleAndReturnsTheButton) {
  for (const auto& v : kVariants) {
    // Created anew for each row, so the single answer belongs to this box and shown() starts
    // empty.
    ScriptedBoxes boxes({v.answer});
    EXPECT_EQ(v.call(0, "R7714070", "問い合わせ"), v.expected) << v.name;
    ASSERT_EQ(boxes.shown().size(), 1u) << v.name;
    EXPECT_EQ(boxes.shown()[0].style, v.style) << v.name;
    EXPECT_EQ(boxes.shown()[0].caption, "R7714070");
    EXPECT_EQ(boxes.shown()[0].text, "問い合わせ");
    ASSERT_EQ(pw::beeps().size(), 1u) << v.name;
    EXPECT_EQ(pw::beeps()[0], 0u);
  }
}

TEST_F(MessageBoxTest, ExtraStyleIsCombined) {
  ScriptedBoxes boxes({pw::IDNO});
  EXPECT_EQ(YesNoMessageBox(0, "c", "t", pw::MB_DEFBUTTON2), pw::IDNO);
  EXPECT_EQ(boxes.shown()[0].style, 0x24u | pw::MB_DEFBUTTON2);
  // Combining the styles has to leave the button set readable: the second button of a yes/no box
  // is No.
  EXPECT_EQ(pw::default_button(boxes.shown()[0].style), pw::IDNO);
}

TEST_F(MessageBoxTest, OkBoxRepaintsItsOwner) {
  int paints = 0;
  HWND owner = pw::create_window({.class_name = "Frame", .proc = [&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
                                    if (m == pw::WM_PAINT) ++paints;
                                    return 0;
                                  }});
  // Leaves a paint pending; the box call has to get it delivered, because the test itself never
  // dispatches messages.
  pw::invalidate(owner);
  ScriptedBoxes boxes({pw::IDOK});
  OkMessageBox(owner, "c", "警告");
  EXPECT_EQ(boxes.shown()[0].style, 0x30u);
  EXPECT_EQ(boxes.shown()[0].owner, owner);
  EXPECT_EQ(paints, 1);
}

TEST_F(MessageBoxTest, NullOwnerAndNullCaption) {
  ScriptedBoxes boxes({pw::IDOK});
  OkMessageBox(0, nullptr, "text");
  EXPECT_EQ(boxes.shown()[0].owner, 0u);
  // A null caption is replaced by this default.
  EXPECT_EQ(boxes.shown()[0].caption, "YORB32");
}

// The fatal box: Retry shows it again; Cancel sends exactly one exit command
// to the owner's parent and ends the process with a failure code.
void fatal_with_parent(bool with_parent) {
  // The two counters tell which window received the exit command, and how often.
  int exits_at_parent = 0, exits_at_owner = 0;
  HWND frame = pw::create_window({.class_name = "Frame", .proc = [&](HWND, UINT m, WPARAM wp, LPARAM) -> LRESULT {
                                    if (m == pw::WM_COMMAND && wp == pw::ID_APP_EXIT) ++exits_at_parent;
                                    return 0;
                                  }});
  HWND owner = pw::create_window({.class_name = "View",
                                  .parent = with_parent ? frame : 0,
                                  .proc = [&](HWND, UINT m, WPARAM wp, LPARAM) -> LRESULT {
                                    if (m == pw::WM_COMMAND && wp == pw::ID_APP_EXIT) ++exits_at_owner;
                                    return 0;
                                  }});
  // Three retries and a cancel must give four boxes. If Retry ended the loop, the count would be
  // lower.
  auto script = std::make_shared<pw::ScriptedAnswers>(std::deque<int>{pw::IDRETRY, pw::IDRETRY, pw::IDRETRY, pw::IDCANCEL});
  pw::set_answer_source(script);
  // Reported from an exit handler, after the box has done its work.
  static std::shared_ptr<pw::ScriptedAnswers> s_script;
  // atexit takes a plain function pointer, so the handler cannot capture and has to reach its data
  // through statics. Pointers to the local counters stay valid because exit does not unwind the
  // stack of this function.
  static int* s_parent;
  static int* s_owner;
  s_script = script;
  s_parent = &exits_at_parent;
  s_owner = &exits_at_owner;
  // Registered after s_script is constructed. Exit handlers and static destructors run in reverse
  // order, so the script still exists when the report is printed.
  std::atexit([] {
    std::fprintf(stderr, "boxes=%zu parent=%d owner=%d style=%u\n", s_script->shown().size(), *s_parent,
                 *s_owner, s_script->shown().back().style);
  });
  AbnormalEndMessageBox(owner, "R7714070", "致命的");
}

TEST_F(MessageBoxTest, FatalBoxSendsExitToParentAndFails) {
  // The pattern is searched for in the child's standard error. Style 53 is 0x35: the retry/cancel
  // buttons 5 with the exclamation icon 0x30.
  EXPECT_EXIT(fatal_with_parent(true), ::testing::ExitedWithCode(1), "boxes=4 parent=1 owner=0 style=53");
}

TEST_F(MessageBoxTest, FatalBoxOnTopLevelOwnerSendsExitToOwner) {
  // Without a parent the command goes to the owner itself, still exactly once.
  EXPECT_EXIT(fatal_with_parent(false), ::testing::ExitedWithCode(1), "boxes=4 parent=0 owner=1 style=53");
}

// Nobody to answer (standard input closed): the box is closed at once,
// which counts as Cancel, so the program ends with its failure code after
// one box instead of asking again for ever.
TEST_F(MessageBoxTest, FatalBoxWithNobodyToAnswerEndsAtOnce) {
  testsupport::Unanswered run = testsupport::run_unanswered([] {
    HWND owner = pw::create_window({.class_name = "View"});
    AbnormalEndMessageBox(owner, "R7714070", "致命的");
  });
  EXPECT_EQ(run.exit_code, 1) << run.head;
  // A small bound on the output shows that the box was not repeated; a loop would soon write more
  // than 512 bytes.
  EXPECT_LT(run.bytes, 512u) << run.head;
  EXPECT_NE(run.head.find("[R7714070]"), std::string::npos) << run.head;
}

}  // namespace
