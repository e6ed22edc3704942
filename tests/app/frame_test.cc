// The main frame: the size rule, the locked window, the refusals, the
// properties and menus of a new frame, the keep-alive timer and the exit
// steps.
#include <fstream>

#include "app/command_ids.h"
#include "app/frame_size.h"
#include "app/main_frame.h"
#include "platform/proc/clock.h"
#include "platform/win/focus.h"
#include "platform/win/geometry.h"
#include "platform/win/input.h"
#include "platform/win/keys.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/properties.h"
#include "platform/win/styles.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "tests/app/app_fixture.h"

namespace apptest {
namespace {

namespace win = platform::win;
using app4070::frame_rect;

// One desktop and the frame size expected on it.
struct SizeCase {
  LONG right, bottom;  // the desktop's edges
  LONG width, height;
};

TEST(FrameSize, FollowsTheDesktopAndStopsAt1025By739) {
  // Below the limit the width is the desktop's right edge plus one, as 800 gives 801. One large
  // edge is enough to reach the full size: 1024x600 gives a height of 739, more than the desktop
  // has, and 800x768 gives a width of 1025.
  const SizeCase cases[] = {
      {800, 600, 801, 578}, {640, 480, 641, 463},   {1024, 768, 1025, 739},
      {1280, 1024, 1025, 739}, {1024, 600, 1025, 739}, {800, 768, 1025, 739},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.right << "x" << c.bottom);
    RECT r = frame_rect(RECT{0, 0, c.right, c.bottom});
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right - r.left, c.width);
    EXPECT_EQ(r.bottom - r.top, c.height);
  }
}

TEST_F(AppTest, NewFrameSitsTopLeftWithItsPropertiesMenuAndWorkArea) {
  // Replaces the 1280x1024 of SetUp and must precede start(), which sizes the frame. 800x600 is a
  // case of the table above and gives 801 by 578; the larger default would only show the upper
  // limit.
  win::set_screen_size(800, 600);
  start();
  HWND h = frame->hwnd();
  RECT r{};
  win::get_window_rect(h, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 801);
  EXPECT_EQ(r.bottom, 578);
  EXPECT_EQ(win::get_window_text(h), "グリモ32 4070");
  // The program runs inside the test process, so the expected process id is the test's own.
  EXPECT_EQ(win::get_prop(h, "ProcessId"), static_cast<uintptr_t>(::getpid()));
  EXPECT_EQ(win::get_prop(h, "Application"), 177u);
  EXPECT_EQ(win::get_prop(h, "Module"), 1774070u);
  EXPECT_EQ(win::get_prop(h, "ProcessSelect"), 0u);
  EXPECT_EQ(pcc->ProgramNo, 4070u);
  EXPECT_STREQ(pcc->ProgramNoText, "4070");
  EXPECT_STREQ(pcc->MsgCaption, "R7714070");
  EXPECT_STREQ(pcc->ProductCode, "R77140");
  EXPECT_STREQ(pcc->Title, "グリモ32 4070");
  // The timer id has the same value as the Module property. The keep-alive test sends its timer
  // messages with this id.
  EXPECT_EQ(pcc->TimerId, 1774070u);
  EXPECT_EQ(pcc->KeepAliveInterval, 600000u);
  const auto& items = frame->menu().items();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].text, "印刷装置(&P)");
  EXPECT_EQ(items[0].command, app4070::ID_PRINTER_SETUP);
  EXPECT_EQ(items[1].command, app4070::ID_CALENDAR);
  EXPECT_EQ(items[2].command, app4070::ID_HELP);
  EXPECT_EQ(items[3].text, "終了(&X)");
  for (const auto& item : items) EXPECT_TRUE(item.enabled) << item.text;
  // The comparison includes the order of the list. These are the same five commands that the next
  // test sends and sees refused.
  EXPECT_EQ(frame->greyed_system_commands(),
            (std::vector<UINT>{win::SC_SIZE, win::SC_MOVE, win::SC_MAXIMIZE, win::SC_CLOSE, win::SC_TASKLIST}));
  EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(AppTest, RefusedCommandsAndClosingLeaveTheWindowAsItIs) {
  start();
  HWND h = frame->hwnd();
  for (UINT sc : {win::SC_SIZE, win::SC_MOVE, win::SC_MAXIMIZE, win::SC_CLOSE, win::SC_TASKLIST}) {
    // Each refusal opens a box, so its answer has to be in the script before the message is sent.
    boxes->script().push(win::IDOK);
    win::send_message(h, win::WM_SYSCOMMAND, sc, 0);
  }
  boxes->script().push(win::IDOK);
  // WM_CLOSE sent directly does not pass through SC_CLOSE and has a refusal text of its own. With
  // the five system commands before it, that makes six boxes.
  win::send_message(h, win::WM_CLOSE, 0, 0);
  ASSERT_EQ(boxes->shown().size(), 6u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(boxes->shown()[i].text, "このシステム･メニュー(ボタン)は使用出来ません。");
    EXPECT_EQ(boxes->shown()[i].caption, "グリモ32");
  }
  EXPECT_EQ(boxes->shown()[5].text, "終了処理をして下さい。");
  EXPECT_TRUE(win::is_window(h));
  // Moving or sizing changes nothing; the desktop's session end is not held up.
  win::set_window_pos(h, 0, 50, 60, 300, 200, 0);
  // The call asked for position 50, 60 and size 300 by 200. The frame must still have the edges
  // that the 1280x1024 screen of SetUp gave it.
  RECT r{};
  win::get_window_rect(h, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 1025);
  EXPECT_EQ(r.bottom, 739);
  EXPECT_EQ(win::send_message(h, win::WM_QUERYENDSESSION, 0, 0), TRUE);
  // Still six: the end of the session is agreed to without asking the user anything.
  EXPECT_EQ(boxes->shown().size(), 6u);
}

TEST_F(AppTest, KeepAliveRunsOnlyAfterTheFirstTimerMessageWithItsId) {
  start();
  HWND h = frame->hwnd();
  // No server here: the status request of table 1 on connection 1 fails in
  // the record layer, which shows the statement and goes on. Only that
  // block and that file have a table name, so any other request shows an
  // empty one.
  std::snprintf(pcc->Dbms1.TableName[1], kDbmsTableNameSize, "f010");
  // All three blocks show their failures, so a request sent through the wrong block would be seen
  // too and not pass in silence.
  for (DbmsBlock* b : {&pcc->Dbms1, &pcc->Dbms2, &pcc->Dbms3}) b->ShowMessage = 1;
  auto clock = std::make_shared<platform::proc::FixedClock>();
  // Puts the former clock back when the test leaves its scope, also when an ASSERT returns early.
  // Otherwise later tests in this process would run on a clock that stands still.
  struct PutBack {
    std::shared_ptr<platform::proc::Clock> previous;
    ~PutBack() { platform::proc::set_clock(previous); }
  } put_back{platform::proc::set_clock(clock)};
  // The frame never starts the timer itself.
  EXPECT_FALSE(win::kill_timer(h, pcc->TimerId));
  // kill_timer serves as the probe: it returns false when the window has no timer of that id. A
  // message with another id must neither arm the timer nor send a request.
  win::send_message(h, win::WM_TIMER, pcc->TimerId + 1, 0);
  EXPECT_FALSE(win::kill_timer(h, pcc->TimerId));
  EXPECT_TRUE(boxes->shown().empty());
  boxes->script().push(win::IDOK);
  win::send_message(h, win::WM_TIMER, pcc->TimerId, 0);
  ASSERT_EQ(boxes->shown().size(), 1u) << "the status request reached the record layer once";
  const std::string& text = boxes->shown()[0].text;
  // rfind with position 0 looks at the start of the text only, so this is a "begins with" check.
  // The part after SELECT is left open, and the next line checks the table name at the end of the
  // statement.
  EXPECT_EQ(text.rfind("error\nPQexec(\"SELECT ", 0), 0u) << text;
  EXPECT_NE(text.find("FROM pg_class WHERE relname = 'f010';\")\n"), std::string::npos) << text;
  EXPECT_EQ(boxes->shown()[0].caption, "R7714070");
  // Re-armed after the request, for ten minutes.
  win::MSG m;
  // Tests the exact limit: at 599999 ms nothing is due, and one more millisecond completes the
  // 600000 of KeepAliveInterval.
  clock->advance(599999);
  EXPECT_FALSE(win::peek_message(&m, h, win::WM_TIMER, win::WM_TIMER, win::PM_REMOVE));
  clock->advance(1);
  ASSERT_TRUE(win::peek_message(&m, h, win::WM_TIMER, win::WM_TIMER, win::PM_REMOVE));
  EXPECT_EQ(m.wParam, pcc->TimerId);
  // True here means that the timer is still armed after it has fired; the call also removes it
  // before the window goes.
  EXPECT_TRUE(win::kill_timer(h, pcc->TimerId));
}

class ExitTest : public AppTest {
 protected:
  // The stream is a temporary, closed at the end of the statement, so the file is complete on disk
  // when touch returns.
  void touch(const char* name) { std::ofstream(data / name) << "x"; }
  // Sends the exit command itself, without the menu or the Home key. The frame object can still be
  // asked whether it has ended after its window is gone. A failed ASSERT leaves only this helper,
  // and the calling test goes on.
  void exit_now() {
    win::send_message(frame->hwnd(), win::WM_COMMAND, app4070::ID_APP_EXIT, 0);
    ASSERT_TRUE(frame->ended());
  }
};

TEST_F(ExitTest, FreshWorkAreaNeitherErasesNorPostsToACaller) {
  start();
  // The name carries selection 0, that of a fresh work area, so it is the very file an erasing
  // exit would pick. It stays because no base information is loaded.
  touch("PM407000.00001");
  HWND h = frame->hwnd();
  exit_now();
  EXPECT_FALSE(win::is_window(h));
  EXPECT_TRUE(fs::exists(data / "PM407000.00001"));
  win::MSG m;
  // Window 0 means a message of any window. As the first one found is WM_QUIT, nothing was queued
  // ahead of it for a caller.
  EXPECT_TRUE(win::peek_message(&m, 0, 0, 0, win::PM_REMOVE));
  EXPECT_EQ(m.message, win::WM_QUIT);
}

TEST_F(ExitTest, LoadedBaseInformationRemovesPropertiesAndErasesThisSelectionsSpoolFiles) {
  start();
  pcc->ProcessSelect = 3;
  // A first byte other than zero in this record makes the exit treat the base information as
  // loaded. Together with ProcessSelect 3 it selects the files PM407003.*, so the one of selection
  // 4 must survive.
  reinterpret_cast<uint8_t*>(&pcc->RecordArea1.File01.Before)[0] = 1;
  touch("PM407003.00001");
  touch("PM407003.00002");
  touch("PM407004.00001");
  HWND h = frame->hwnd();
  win::remove_prop(h, "Module");  // one removal fails: reported, the rest goes on
  boxes->script().push(win::IDOK);
  exit_now();
  ASSERT_EQ(boxes->shown().size(), 1u);
  EXPECT_EQ(boxes->shown()[0].text, "RemoveProp Fault");
  EXPECT_FALSE(fs::exists(data / "PM407003.00001"));
  EXPECT_FALSE(fs::exists(data / "PM407003.00002"));
  EXPECT_TRUE(fs::exists(data / "PM407004.00001"));
}

TEST_F(ExitTest, CallerIsReactivatedAndToldUnlessMessageOrParameterIsOne) {
  struct Case {
    uint16_t msg, wparam;
    bool posted;
  };
  // Only the first case is posted. A message of 1 or a parameter of 1 suppresses the post, but the
  // caller is activated and given the focus in all three cases.
  for (const Case c : {Case{0x0401, 7, true}, Case{1, 7, false}, Case{0x0401, 1, false}}) {
    SCOPED_TRACE(c.msg);
    start();
    HWND caller = win::create_window({.class_name = "Caller", .style = win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE});
    pcc->CallerWnd = caller;
    pcc->ReturnMsg = c.msg;
    pcc->ReturnWParam = c.wparam;
    exit_now();
    EXPECT_EQ(win::get_active_window(), caller);
    EXPECT_EQ(win::get_focus(), caller);
    win::MSG m;
    bool posted = false;
    // Activation and focus may have queued messages for the caller as well, so the loop looks for
    // the matching one and does not expect it to be the first.
    while (win::peek_message(&m, caller, 0, 0, win::PM_REMOVE))
      if (m.message == c.msg && m.wParam == c.wparam) posted = true;
    EXPECT_EQ(posted, c.posted);
    // The program goes first, since the next round's start() builds a new one; the caller's window
    // is destroyed after it.
    app.reset();
    win::destroy_window(caller);
    win::MSG drop;
    // Empties the queue for all windows. A WM_QUIT left over from this exit would otherwise reach
    // the next round.
    while (win::peek_message(&drop, 0, 0, 0, win::PM_REMOVE)) {
    }
  }
}

TEST_F(AppTest, HomeRunsTheExitCommandThroughTheProgramsOwnLoopOnly) {
  start();
  // Greyed (as while printing): Home does nothing.
  frame->SetMenuState(false);
  // When enabled, this command passes the exit on as a posted WM_COMMAND, so an empty queue shows
  // that the greyed command did nothing. PM_NOREMOVE only looks.
  win::send_message(frame->hwnd(), win::WM_COMMAND, app4070::ID_EXIT_MENU, 0);
  win::MSG m;
  EXPECT_FALSE(win::peek_message(&m, frame->hwnd(), win::WM_COMMAND, win::WM_COMMAND, win::PM_NOREMOVE));
  frame->SetMenuState(true);
  win::set_focus(frame->form().hwnd());
  win::press_key(win::VK_HOME);
  // ended() is asked before each step, so the loop does not wait for another message once the exit
  // has run. It also stops when PumpMessage returns false, and the check below then decides.
  while (!frame->ended() && app->PumpMessage()) {
  }
  EXPECT_TRUE(frame->ended());
}

}  // namespace
}  // namespace apptest

namespace apptest {
namespace {

TEST_F(AppTest, HelpSaysSoWhenTheHelpFileIsMissing) {
  start();
  // The path is set at start-up whether or not the file exists. SetUp creates only the DATA
  // folder, so the help command finds nothing there.
  EXPECT_STREQ(pcc->HelpPath, "C:\\R77140\\HLP\\R77140.HLP");
  boxes->script().push(platform::win::IDOK);
  platform::win::send_message(frame->hwnd(), platform::win::WM_COMMAND, app4070::ID_HELP, 0);
  ASSERT_EQ(boxes->shown().size(), 1u);
  EXPECT_EQ(boxes->shown()[0].text, "ヘルプ ファイル C:\\R77140\\HLP\\R77140.HLP が見つかりません。");
  EXPECT_EQ(boxes->shown()[0].caption, "R7714070");
}

}  // namespace
}  // namespace apptest

namespace apptest {
namespace {

TEST_F(AppTest, HelpOpensTheHelpFileWithTheDesktopsOpener) {
  fs::path hlp = drives->folder('C') / "R77140" / "HLP";
  fs::create_directories(hlp);
  std::ofstream(hlp / "R77140.HLP") << "help";
  fs::path opened = drives->root() / "opened.txt";
  fs::path opener = drives->root() / "opener.sh";
  // The script writes its first argument to opened.txt, which lets the test see the path that was
  // handed over. It needs the execute permission set below to be started as a program.
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << "'\n";
  fs::permissions(opener, fs::perms::owner_all);
  platform::settings::set_override("DesktopOpener", opener.string());
  start();
  platform::win::send_message(frame->hwnd(), platform::win::WM_COMMAND, app4070::ID_HELP, 0);
  EXPECT_TRUE(boxes->shown().empty());
  // The opener is a program of its own: what it wrote, once it is there
  // (30 s at most, however busy the machine).
  std::string got;
  // 1500 rounds of 20 ms make the 30 s. The file is opened anew in each round because it may not
  // exist yet or may still be empty.
  for (int i = 0; i < 1500 && got.empty(); ++i) {
    ::usleep(20000);
    std::ifstream in(opened);
    std::getline(in, got);
  }
  EXPECT_EQ(fs::path(got), hlp / "R77140.HLP");
}

}  // namespace
}  // namespace apptest

namespace apptest {
namespace {

// Without the control module the form cannot be built: the program says
// so in a box and on the standard error, and ends with a failure status.
TEST_F(AppTest, WithoutTheControlModuleItSaysWhyAndEndsWithAFailure) {
  // Takes back the registration that SetUp made, in the test's own store. The program must not be
  // started before this.
  ASSERT_EQ(DllUnregisterServer(), 0);
  boxes->script().push(platform::win::IDOK);
  testing::internal::CaptureStderr();
  // run_4070 makes its own program object, so start() is not used and the fixture's `app` stays
  // empty. The capture encloses just this call.
  int code = app4070::run_4070();
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(code, 0);
  ASSERT_EQ(boxes->shown().size(), 1u);
  EXPECT_EQ(boxes->shown()[0].caption, "グリモ32");
  const std::string why = "入力コントロール YORBOLEC が登録されていません。\nインストールを行なって下さい。";
  // The reason only has to occur within the box text, which may hold more around it.
  EXPECT_NE(boxes->shown()[0].text.find(why), std::string::npos) << boxes->shown()[0].text;
  // The standard error is read by a person: UTF-8.
  EXPECT_NE(said.find("\xE5\x85\xA5\xE5\x8A\x9B\xE3\x82\xB3\xE3\x83\xB3\xE3\x83\x88\xE3\x83\xAD\xE3\x83\xBC\xE3\x83\xAB"
                      " YORBOLEC"),
            std::string::npos)
      << said;
  EXPECT_TRUE(platform::win::top_level_windows().empty()) << "a frame was left behind";
}

}  // namespace
}  // namespace apptest
