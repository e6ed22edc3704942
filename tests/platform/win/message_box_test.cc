#include "platform/win/message_box.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "platform/codepage/sjis.h"
#include "platform/win/controls/controls.h"
#include "platform/win/focus.h"
#include "platform/win/geometry.h"
#include "platform/win/window.h"
#include "platform/win/message_queue.h"
#include "platform/win/system_metrics.h"
#include "platform/win/test_driver.h"
#include "platform/win/timer.h"
#include "tests/platform/win/win_test_support.h"
#include "tests/support/scripted_boxes.h"

namespace pw = platform::win;
using pw::InputScript;
using pw::ScriptedInput;

namespace {

class MessageBoxLoopTest : public wintest::WinTest {};

TEST_F(MessageBoxLoopTest, ScriptedAnswersCloseTheBoxAtOnce) {
  testsupport::ScriptedBoxes boxes({pw::IDNO});
  EXPECT_EQ(pw::message_box(0, "続けますか", "R7714070", pw::MB_YESNO), pw::IDNO);
  EXPECT_EQ(pw::current_message_box(), 0u);
  EXPECT_TRUE(pw::top_level_windows().empty());  // no window was needed
}

TEST_F(MessageBoxLoopTest, ABoxLeftToItsInputRunsTimersAndPaintsMeanwhile) {
  int ticks = 0, paints = 0;
  HWND frame = pw::create_window({.class_name = "Frame", .style = pw::WS_VISIBLE,
                                  .proc = [&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                    if (m == pw::WM_PAINT) ++paints;
                                    return pw::def_window_proc(w, m, wp, lp);
                                  }});
  int paints_before = 0;
  ScriptedInput input(InputScript()
                          .then("the owner is disabled under the box",
                                [&] {
                                  EXPECT_FALSE(pw::is_window_enabled(frame));
                                  EXPECT_NE(pw::current_message_box(), 0u);
                                  EXPECT_EQ(pw::get_window_text(pw::current_message_box()), "R7714070");
                                  paints_before = paints;
                                  pw::invalidate(frame);
                                })
                          .advance(1000)
                          .advance(1000)
                          .answer(pw::IDRETRY));
  // Timers run on the driver's virtual clock: set them once it is installed.
  pw::set_timer(frame, 1, 1000, [&](HWND, UINT, UINT_PTR, DWORD) { ++ticks; });
  EXPECT_EQ(pw::message_box(frame, "サーバーが応答しません", "R7714070", pw::MB_RETRYCANCEL), pw::IDRETRY);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(paints, paints_before + 1);
  EXPECT_TRUE(pw::is_window_enabled(frame));
  EXPECT_EQ(pw::get_active_window(), frame);
  ASSERT_EQ(input.boxes_shown().size(), 1u);
  EXPECT_EQ(input.boxes_shown()[0].owner, frame);
}

TEST_F(MessageBoxLoopTest, KeysAndClicksAnswerBoxes) {
  struct Case {
    const char* name;
    UINT style;
    InputScript script;
    int answer;
  };
  Case cases[] = {
      {"enter presses the default button", pw::MB_YESNO | pw::MB_DEFBUTTON2, InputScript().key(pw::VK_RETURN), pw::IDNO},
      {"escape on OK only", pw::MB_OK, InputScript().key(pw::VK_ESCAPE), pw::IDOK},
      {"escape on a box with Cancel", pw::MB_YESNOCANCEL, InputScript().key(pw::VK_ESCAPE), pw::IDCANCEL},
      {"escape does nothing on yes/no", pw::MB_YESNO, InputScript().key(pw::VK_ESCAPE).click(pw::IDYES), pw::IDYES},
      {"tab then enter", pw::MB_OKCANCEL, InputScript().key(pw::VK_TAB).key(pw::VK_RETURN), pw::IDCANCEL},
      {"an answer it does not offer is a cancel", pw::MB_RETRYCANCEL, InputScript().answer(pw::IDYES), pw::IDCANCEL},
  };
  for (auto& c : cases) {
    ScriptedInput input(std::move(c.script));
    EXPECT_EQ(pw::message_box(0, "text", "caption", c.style), c.answer) << c.name;
    EXPECT_EQ(input.left(), 0u) << c.name;
  }
}

// A long text wraps (at blanks where it can, never inside a double-byte
// character) so that the box stays within the screen.
TEST_F(MessageBoxLoopTest, ALongTextWrapsAndTheBoxStaysOnTheScreen) {
  std::string text;
  for (int i = 0; i < 12; ++i) text += "\x83\x4c\x81\x5b\x83\x76\x83\x41\x83\x89\x83\x43\x83\x75 keep-alive status ";
  text += "\n" + std::string(300, '\x82') ;  // a lead byte run: 150 double-byte characters
  for (size_t i = text.size() - 300 + 1; i < text.size(); i += 2) text[i] = '\xa0';  // "あ"
  RECT box{};
  std::string shown;
  ScriptedInput input(InputScript()
                          .then("the box is up",
                                [&] {
                                  HWND b = pw::current_message_box();
                                  pw::get_window_rect(b, &box);
                                  for (HWND c : pw::child_windows(b))
                                    if (pw::get_class_name(c) == pw::kStaticClass) shown = pw::get_window_text(c);
                                })
                          .answer(pw::IDOK));
  pw::message_box(0, text.c_str(), "R7714070", pw::MB_OK);
  EXPECT_GE(box.left, 0);
  EXPECT_LE(box.right, 1024);
  EXPECT_LE(box.right - box.left, 1024 * 3 / 4 + 16) << "the box is wider than three quarters of the screen";
  // Every line fits; nothing but line breaks (and blanks they replace) changed.
  std::string joined, line;
  size_t widest = 0;
  for (char c : shown + "\n") {
    if (c != '\n') {
      line += c;
      continue;
    }
    widest = std::max(widest, line.size());
    joined += line;
    line.clear();
  }
  std::string plain;
  for (char c : text)
    if (c != ' ' && c != '\n') plain += c;
  std::string joined_plain;
  for (char c : joined)
    if (c != ' ') joined_plain += c;
  EXPECT_EQ(joined_plain, plain);
  EXPECT_LE(widest * 8, 1024u * 3 / 4) << shown;
  EXPECT_GT(std::count(shown.begin(), shown.end(), '\n'), 3);
  // No double-byte character was cut: every line starts on a character.
  size_t at = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] == '\n') {
      at = i + 1;
      continue;
    }
    if (i == at && static_cast<unsigned char>(shown[i]) == 0xa0) ADD_FAILURE() << "a line starts with a trail byte at " << i;
    if (platform::codepage::is_lead_byte(static_cast<unsigned char>(shown[i]))) ++i;
  }
}

// Lines break on whole characters, whatever the parity of the break: a
// run of kanji after 0 to 3 ASCII bytes puts each break at an even or an
// odd byte, and a kanji may end exactly at the limit (it stays) or would
// cross it by one byte (it goes to the next line). Every line of the box
// is a sequence of whole characters, as full as the limit allows.
TEST_F(MessageBoxLoopTest, LinesBreakOnWholeCharactersAtOddAndEvenBytes) {
  // Three quarters of the 1024-pixel screen at 8 pixels a cell, less the
  // margins: 92 cells a line.
  constexpr size_t kCells = 92;
  for (int ascii = 0; ascii <= 3; ++ascii) {
    SCOPED_TRACE(testing::Message() << ascii << " ASCII bytes first");
    std::string text(static_cast<size_t>(ascii), 'x');
    for (int i = 0; i < 150; ++i) text += "\x8a\xbf";  // 漢
    std::string shown;
    ScriptedInput input(InputScript()
                            .then("the box is up",
                                  [&] {
                                    for (HWND c : pw::child_windows(pw::current_message_box()))
                                      if (pw::get_class_name(c) == pw::kStaticClass) shown = pw::get_window_text(c);
                                  })
                            .answer(pw::IDOK));
    pw::message_box(0, text.c_str(), "R7714070", pw::MB_OK);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = shown.find('\n', start)) != std::string::npos; start = nl + 1)
      lines.push_back(shown.substr(start, nl - start));
    lines.push_back(shown.substr(start));
    ASSERT_GE(lines.size(), 3u) << shown;
    std::string joined;
    for (size_t l = 0; l < lines.size(); ++l) {
      const std::string& line = lines[l];
      joined += line;
      // Walked character by character, the line ends on a character's end
      // (and so the next one starts on a character: the lines join to the text).
      size_t i = 0;
      while (i < line.size()) i += platform::codepage::is_lead_byte(static_cast<unsigned char>(line[i])) ? 2 : 1;
      EXPECT_EQ(i, line.size()) << "line " << l << " ends inside a kanji";
      EXPECT_LE(line.size(), kCells) << "line " << l;
      // Full: only a kanji that would cross the limit went to the next line.
      if (l + 1 < lines.size()) {
        EXPECT_GE(line.size() + 2, kCells + 1) << "line " << l << " broke early";
      }
    }
    EXPECT_EQ(joined, text);
    // The first line: the ASCII bytes and as many whole kanji as fit.
    EXPECT_EQ(lines[0].size(), static_cast<size_t>(ascii) + (kCells - static_cast<size_t>(ascii)) / 2 * 2);
  }
}

// A text taller than the screen shows page by page: the box and its
// buttons stay on the screen, and the pages, stepped through, show the
// whole text in order.
TEST_F(MessageBoxLoopTest, ATextTallerThanTheScreenShowsPageByPage) {
  pw::set_screen_size(1024, 768);
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "\x8a\xbf";  // 漢
  RECT box{}, ok{};
  std::string seen;
  int pages = 0;
  ScriptedInput input(InputScript()
                          .then("the box is up",
                                [&] {
                                  HWND b = pw::current_message_box();
                                  pw::get_window_rect(b, &box);
                                  pw::get_window_rect(pw::get_dlg_item(b, pw::IDOK), &ok);
                                  HWND next = 0, shown = 0;
                                  for (HWND c : pw::child_windows(b)) {
                                    if (pw::get_class_name(c) == pw::kStaticClass) shown = c;
                                    if (pw::get_window_text(c) == "次頁") next = c;
                                  }
                                  ASSERT_TRUE(next) << "no button to the next page";
                                  for (;;) {
                                    seen += pw::get_window_text(shown);
                                    ++pages;
                                    if (!pw::is_window_enabled(next) || pages > 100) break;
                                    pw::send_message(b, pw::WM_COMMAND, static_cast<WPARAM>(pw::get_dlg_ctrl_id(next)), 0);
                                  }
                                })
                          .answer(pw::IDOK));
  EXPECT_EQ(pw::message_box(0, text.c_str(), "R7714070", pw::MB_OK), pw::IDOK);
  EXPECT_GE(box.left, 0);
  EXPECT_GE(box.top, 0);
  EXPECT_LE(box.right, 1024);
  EXPECT_LE(box.bottom, 768) << "the box is taller than the screen";
  EXPECT_LE(ok.bottom, 768) << "its button is off the screen";
  EXPECT_GT(pages, 1);
  seen.erase(std::remove(seen.begin(), seen.end(), '\n'), seen.end());
  EXPECT_EQ(seen, text);
}

TEST_F(MessageBoxLoopTest, BoxInABoxAnswersTheInnermostFirst) {
  std::vector<int> answers;
  HWND frame = pw::create_window({.class_name = "Frame", .style = pw::WS_VISIBLE});
  ScriptedInput input(InputScript().advance(10).answer(pw::IDCANCEL).answer(pw::IDOK));
  pw::set_timer(frame, 1, 10, [&](HWND w, UINT, UINT_PTR id, DWORD) {
    pw::kill_timer(w, id);
    answers.push_back(pw::message_box(frame, "inner", "c", pw::MB_OKCANCEL));
  });
  answers.push_back(pw::message_box(frame, "outer", "c", pw::MB_OKCANCEL));
  EXPECT_EQ(answers, (std::vector<int>{pw::IDCANCEL, pw::IDOK}));
}

// Nobody can answer without a terminal: the box is closed, which counts as
// Cancel where it has one (a fatal box asked until Cancel then ends).
TEST_F(MessageBoxLoopTest, WithoutATerminalTheBoxIsClosed) {
  int saved = dup(0);
  int null = open("/dev/null", O_RDONLY);
  ASSERT_GE(null, 0);
  dup2(null, 0);
  close(null);
  auto old = pw::set_answer_source(std::make_shared<pw::TerminalAnswers>());
  struct Case {
    UINT style;
    int expected;
  } cases[] = {
      {pw::MB_RETRYCANCEL | pw::MB_ICONEXCLAMATION, pw::IDCANCEL},
      {pw::MB_YESNOCANCEL, pw::IDCANCEL},
      {pw::MB_OK, pw::IDOK},
      {pw::MB_YESNO | pw::MB_DEFBUTTON2, pw::IDNO},
  };
  for (const Case& c : cases) EXPECT_EQ(pw::message_box(0, "t", "c", c.style), c.expected) << c.style;
  pw::set_answer_source(old);
  dup2(saved, 0);
  close(saved);
}

// At the end of a terminal's input the box closes too, and only once.
TEST_F(MessageBoxLoopTest, AtTheEndOfTheTerminalsInputTheBoxIsClosed) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  int saved = dup(0);
  dup2(slave, 0);
  close(slave);
  ASSERT_TRUE(isatty(0));
  // End of input on a terminal: the end-of-file character at a line start.
  ASSERT_EQ(write(master, "\x04", 1), 1);
  auto old = pw::set_answer_source(std::make_shared<pw::TerminalAnswers>());
  EXPECT_EQ(pw::message_box(0, "t", "c", pw::MB_RETRYCANCEL), pw::IDCANCEL);
  pw::set_answer_source(old);
  std::cin.clear();
  dup2(saved, 0);
  close(saved);
  close(master);
}

}  // namespace
