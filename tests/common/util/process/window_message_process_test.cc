// PostingMsg and SendingMsg reaching the window of another program of the
// session (win_peer, tests/platform/win) found by a part of its title.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/util/process/window_message.h"
#include "platform/win/desktop.h"
#include "platform/win/message_queue.h"
#include "platform/win/reset.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"
#include "tests/platform/win/peer_messages.h"
#include "tests/platform/win/peer_process.h"
#include "tests/support/private_sections.h"

namespace pw = platform::win;
using peer::PeerProcess;
using peer::real_ms;

namespace {

const bool kPrivate = testsupport::use_private_sections("winmsg");
constexpr const char* kTitle = "ソルテWeb互換品番検索32 - R7714070";

class WindowMessageProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kPrivate);
    m_wnd = pw::create_window({.class_name = "Caller",
                               .text = "呼び出し元",
                               .style = pw::WS_VISIBLE,
                               .proc = [this](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                                 if (m == peer::kEchoed || m == peer::kAsked) m_got.push_back({m, wp});
                                 return pw::def_window_proc(h, m, wp, lp);
                               }});
  }
  void TearDown() override { pw::reset_window_system(); }

  struct Got {
    UINT msg;
    WPARAM wp;
  };
  HWND m_wnd = 0;
  std::vector<Got> m_got;
};

TEST_F(WindowMessageProcessTest, PostingMsgReachesAnotherProgramByAPartOfItsTitle) {
  PeerProcess other("pump", kTitle, m_wnd);
  ASSERT_NE(other.window(), 0u);
  EXPECT_EQ(PostingMsg("互換品番", peer::kEcho, 0xFFFF, static_cast<LONG>(m_wnd)), 0);
  for (uint64_t until = real_ms() + 1500; m_got.empty() && real_ms() < until;)
    pw::pump_one(static_cast<DWORD>(until - real_ms()));
  ASSERT_EQ(m_got.size(), 1u);
  EXPECT_EQ(m_got[0].msg, peer::kEchoed);
  EXPECT_EQ(m_got[0].wp, 0xFFFFu);
}

TEST_F(WindowMessageProcessTest, SendingMsgWaitsUntilTheOtherProgramHasRunIt) {
  PeerProcess other("pump", kTitle, m_wnd);
  ASSERT_NE(other.window(), 0u);
  // The other program sends back into this one before it answers: that
  // has happened when SendingMsg returns, without pumping here.
  EXPECT_EQ(SendingMsg("R7714070", peer::kAskBack, 4, static_cast<LONG>(m_wnd)), 0);
  ASSERT_EQ(m_got.size(), 1u);
  EXPECT_EQ(m_got[0].msg, peer::kAsked);
  EXPECT_EQ(m_got[0].wp, 4u);
}

TEST_F(WindowMessageProcessTest, SendingMsgToAProgramThatHangsGivesUpAfterTheTimeOut) {
  PeerProcess other("deaf", kTitle, m_wnd);
  ASSERT_NE(other.window(), 0u);
  pw::set_default_send_timeout(200);
  uint64_t start = real_ms();
  EXPECT_EQ(SendingMsg("互換品番", peer::kAsk, 1, 2), 0);  // found; the answer is dropped
  uint64_t spent = real_ms() - start;
  EXPECT_GE(spent, 200u);
  EXPECT_LT(spent, 1000u);
}

TEST_F(WindowMessageProcessTest, AHiddenWindowOfAnotherProgramIsNotTaken) {
  PeerProcess other("hidden", kTitle, m_wnd);
  ASSERT_NE(other.window(), 0u);
  EXPECT_EQ(PostingMsg("互換品番", peer::kEcho, 1, static_cast<LONG>(m_wnd)), 1);
  EXPECT_EQ(SendingMsg("互換品番", peer::kAsk, 1, 2), 1);
}

}  // namespace
