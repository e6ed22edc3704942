// Windows of other programs of the session: found by title through the
// shared desktop table, reached by post, send (with a time-out), show and
// activate, and gone with their program. The other program is win_peer.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win/desktop.h"
#include "platform/win/focus.h"
#include "platform/win/geometry.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/process_link.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"
#include "tests/platform/win/peer_fixture.h"
#include "tests/platform/win/peer_messages.h"
#include "tests/platform/win/peer_process.h"
#include "tests/support/private_sections.h"

namespace pw = platform::win;
using peer::PeerProcess;
using peer::real_ms;

namespace {

const bool kPrivate = testsupport::use_private_sections("xproc");

class CrossProcessTest : public peer::CallerTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kPrivate);
    CallerTest::SetUp();
  }
};

bool holds(const std::vector<HWND>& v, HWND h) { return std::find(v.begin(), v.end(), h) != v.end(); }

TEST_F(CrossProcessTest, AnotherProgramsWindowIsFoundByTitleAndReadsAsItPublishedIt) {
  const std::string title = "ソルテ互換品番 4070";
  PeerProcess other("pump", title, m_wnd);
  HWND h = other.window();
  ASSERT_NE(h, 0u);
  EXPECT_EQ(pw::find_window("Peer", title.c_str()), h);
  EXPECT_EQ(pw::find_window("peer", nullptr), h);  // class case ignored
  EXPECT_EQ(pw::find_window(nullptr, "ソルテ互換品番"), 0u);  // whole titles only
  EXPECT_TRUE(pw::is_window(h));
  EXPECT_EQ(pw::get_window_text(h), title);
  EXPECT_EQ(pw::get_class_name(h), "Peer");
  EXPECT_TRUE(pw::is_window_visible(h));
  EXPECT_TRUE(pw::is_window_enabled(h));
  EXPECT_EQ(pw::get_owner(h), 0u);
  EXPECT_EQ(pw::get_parent(h), 0u);
  EXPECT_EQ(pw::get_top_level(h), h);
  EXPECT_EQ(pw::get_window_process_id(h), static_cast<DWORD>(other.pid()));
  EXPECT_EQ(pw::get_window_process_id(m_wnd), static_cast<DWORD>(getpid()));
  // Its window is the newest: in front of this process's.
  EXPECT_EQ(pw::desktop_windows(), (std::vector<HWND>{h, m_wnd}));
  EXPECT_FALSE(holds(pw::top_level_windows(), h));
  // Handles come from blocks of their own process: a new window here never
  // takes a number the other program uses.
  HWND mine = pw::create_window({.class_name = "Caller", .text = "second"});
  EXPECT_NE(mine >> 16, h >> 16);
  EXPECT_EQ(mine >> 16, m_wnd >> 16);
  EXPECT_EQ(pw::desktop_windows(), (std::vector<HWND>{mine, h, m_wnd}));
  // Restacking here moves the window among every program's.
  pw::bring_window_to_top(m_wnd);
  EXPECT_EQ(pw::desktop_windows(), (std::vector<HWND>{m_wnd, mine, h}));
  pw::set_window_pos(mine, pw::HWND_BOTTOM, 0, 0, 0, 0, pw::SWP_NOMOVE | pw::SWP_NOSIZE);
  EXPECT_EQ(pw::desktop_windows(), (std::vector<HWND>{m_wnd, h, mine}));
}

TEST_F(CrossProcessTest, ATitleTooLongForTheTableIsKeptByWholeCharactersAndMatchesNoWholeTitle) {
  std::string title;
  for (int i = 0; i < 150; ++i) title += "あ";  // 300 bytes
  PeerProcess other("pump", title, m_wnd);
  HWND h = other.window();
  ASSERT_NE(h, 0u);
  EXPECT_EQ(pw::get_window_text(h), title.substr(0, 254));
  EXPECT_EQ(pw::find_window(nullptr, title.c_str()), 0u);
  EXPECT_EQ(pw::find_window(nullptr, title.substr(0, 254).c_str()), 0u);
  EXPECT_EQ(pw::find_window("Peer", nullptr), h);
}

TEST_F(CrossProcessTest, PostedMessagesArriveInOrderAndTheEchoComesBack) {
  PeerProcess other("pump", "echo", m_wnd);
  HWND h = other.window();
  ASSERT_NE(h, 0u);
  for (WPARAM wp : {1u, 2u, 3u}) EXPECT_TRUE(pw::post_message(h, peer::kEcho, wp, static_cast<LPARAM>(m_wnd)));
  ASSERT_TRUE(pump_for(peer::kPatienceMs, [&] { return count(peer::kEchoed) == 3; }));
  // (its activation is announced too)
  EXPECT_EQ(params_of(peer::kEchoed), (std::vector<WPARAM>{1, 2, 3}));
  for (auto& g : m_got) {
    if (g.msg == peer::kEchoed) {
      EXPECT_EQ(g.lp, static_cast<LPARAM>(h));
    }
  }
}

TEST_F(CrossProcessTest, ASendWaitsForTheAnswerAndRunsWhatIsSentBackMeanwhile) {
  PeerProcess other("pump", "answers", m_wnd);
  HWND h = other.window();
  ASSERT_NE(h, 0u);
  EXPECT_EQ(pw::send_message(h, peer::kAsk, 20, 2), 42);
  LRESULT r = -1;
  EXPECT_TRUE(pw::send_message_timeout(h, peer::kAsk, 1, -3, peer::kPatienceMs, &r));
  EXPECT_EQ(r, -1);
  // The other program sends to this thread's window before it answers;
  // this thread runs that send while it waits instead of locking up.
  EXPECT_EQ(pw::send_message(h, peer::kAskBack, 5, static_cast<LPARAM>(m_wnd)), 51);
  ASSERT_EQ(count(peer::kAsked), 1u);
}

TEST_F(CrossProcessTest, ASendToAProgramThatTakesNoMessagesTimesOut) {
  PeerProcess other("deaf", "hangs", m_wnd);
  HWND h = other.window();
  ASSERT_NE(h, 0u);
  uint64_t start = real_ms();
  LRESULT r = -1;
  EXPECT_FALSE(pw::send_message_timeout(h, peer::kAsk, 1, 1, 200, &r));
  uint64_t spent = real_ms() - start;
  EXPECT_EQ(r, 0);
  EXPECT_GE(spent, 200u);
  EXPECT_LT(spent, 1000u);
  // A plain send waits the default time-out, never for ever.
  pw::set_default_send_timeout(150);
  start = real_ms();
  EXPECT_EQ(pw::send_message(h, peer::kAsk, 1, 1), 0);
  EXPECT_LT(real_ms() - start, 1000u);
  // Posting does not wait: the message waits in the other program's queue.
  EXPECT_TRUE(pw::post_message(h, peer::kEcho, 1, 0));
}

TEST_F(CrossProcessTest, MessagesWhoseParametersPointAtMemoryAreRefused) {
  PeerProcess other("pump", "values only", m_wnd);
  HWND h = other.window();
  ASSERT_NE(h, 0u);
  char text[] = "x";
  EXPECT_FALSE(pw::post_message(h, pw::WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
  EXPECT_FALSE(pw::send_message_timeout(h, pw::WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), 500));
  EXPECT_FALSE(pw::set_window_text(h, "changed"));
  EXPECT_EQ(pw::get_window_text(h), "values only");
  // Value messages of the system go through.
  EXPECT_TRUE(pw::send_message_timeout(h, pw::WM_NULL, 0, 0, peer::kPatienceMs));
}

TEST_F(CrossProcessTest, ShowAndActivationAreCarriedOutByTheOwningProgram) {
  PeerProcess other("hidden", "caller window", m_wnd);
  HWND h = other.window();
  ASSERT_NE(h, 0u);
  EXPECT_FALSE(pw::is_window_visible(h));
  EXPECT_FALSE(pw::show_window(h, pw::SW_SHOW));  // it was hidden
  EXPECT_TRUE(pw::is_window_visible(h));
  ASSERT_TRUE(pump_for(peer::kPatienceMs, [&] { return count(peer::kActivated) == 1; }));
  EXPECT_TRUE(pw::show_window(h, pw::SW_MINIMIZE));
  EXPECT_TRUE(pw::get_window_long(h, pw::GWL_STYLE) & pw::WS_MINIMIZE);
  // The hand-back to a caller window: restore it, then bring it forward.
  pw::show_window(h, pw::SW_RESTORE);
  EXPECT_FALSE(pw::get_window_long(h, pw::GWL_STYLE) & pw::WS_MINIMIZE);
  EXPECT_TRUE(pw::set_foreground_window(h));
}

TEST_F(CrossProcessTest, TheWindowsOfAProgramThatDiedVanish) {
  const std::string title = "消えるプログラム";
  PeerProcess other("deaf", title, m_wnd);
  HWND h = other.window();
  ASSERT_NE(h, 0u);
  other.kill_now();
  // Gone once it has died, also before its parent has reaped it.
  uint64_t until = real_ms() + peer::kPatienceMs;
  while (pw::is_window(h) && real_ms() < until) usleep(2000);
  EXPECT_FALSE(pw::is_window(h));
  EXPECT_EQ(other.reap(peer::kPatienceMs), 128 + SIGKILL);
  EXPECT_EQ(pw::find_window(nullptr, title.c_str()), 0u);
  EXPECT_FALSE(holds(pw::desktop_windows(), h));
  EXPECT_EQ(pw::get_window_text(h), "");
  EXPECT_EQ(pw::get_window_process_id(h), 0u);
  EXPECT_FALSE(pw::post_message(h, peer::kEcho, 0, 0));
  EXPECT_FALSE(pw::send_message_timeout(h, peer::kAsk, 0, 0, 1000));
}

TEST_F(CrossProcessTest, AProgramThatEndsTakesItsWindowsAlong) {
  PeerProcess other("pump", "ends", m_wnd);
  HWND h = other.window();
  ASSERT_NE(h, 0u);
  EXPECT_TRUE(pw::post_message(h, peer::kQuit, 0, 0));
  EXPECT_EQ(other.reap(peer::kPatienceMs), 0);
  EXPECT_FALSE(pw::is_window(h));
  EXPECT_EQ(pw::find_window("Peer", nullptr), 0u);
}

TEST_F(CrossProcessTest, TheResetTakesThisProcesssWindowsOffTheDesktop) {
  PeerProcess other("pump", "stays", m_wnd);
  HWND h = other.window();
  ASSERT_NE(h, 0u);
  EXPECT_EQ(pw::send_message(h, peer::kIsWindow, 0, static_cast<LPARAM>(m_wnd)), TRUE);
  pw::reset_window_system();
  EXPECT_EQ(pw::desktop_windows(), (std::vector<HWND>{h}));  // the other program's stays
  EXPECT_EQ(pw::send_message(h, peer::kIsWindow, 0, static_cast<LPARAM>(m_wnd)), FALSE);
}

// The link keeps its process's id between pumps; a forked child must still
// open a socket of its own instead of taking the parent's.
TEST_F(CrossProcessTest, AForkedChildListensOnASocketOfItsOwn) {
  const uint32_t parent = pw::detail::link_nonce();
  ASSERT_NE(parent, 0u);
  pw::MSG m{};
  pw::peek_message(&m, 0, 0, 0, pw::PM_NOREMOVE);  // the pump asks for the id
  pid_t child = fork();
  if (child == 0) {
    uint32_t own = pw::detail::link_nonce();
    pw::peek_message(&m, 0, 0, 0, pw::PM_NOREMOVE);
    _exit(own != 0 && own != parent && pw::detail::link_nonce() == own ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(pw::detail::link_nonce(), parent);
}

}  // namespace
