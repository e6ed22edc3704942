// PostingMsg and SendingMsg reaching the window of another program of the
// session (win_peer, tests/platform/win) found by a part of its title.
#include <gtest/gtest.h>

#include <vector>

#include "common/util/process/window_message.h"
#include "platform/win/desktop.h"
#include "tests/platform/win/peer_fixture.h"
#include "tests/platform/win/peer_messages.h"
#include "tests/platform/win/peer_process.h"
#include "tests/support/private_sections.h"

namespace pw = platform::win;
using peer::PeerProcess;
using peer::real_ms;

namespace {

const bool kPrivate = testsupport::use_private_sections("winmsg");
constexpr const char* kTitle = "ソルテWeb互換品番検索32 - R7714070";

class WindowMessageProcessTest : public peer::CallerTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kPrivate);
    CallerTest::SetUp();
  }
};

TEST_F(WindowMessageProcessTest, PostingMsgReachesAnotherProgramByAPartOfItsTitle) {
  PeerProcess other("pump", kTitle, m_wnd);
  ASSERT_NE(other.window(), 0u);
  EXPECT_EQ(PostingMsg("互換品番", peer::kEcho, 0xFFFF, static_cast<LONG>(m_wnd)), 0);
  ASSERT_TRUE(pump_for(peer::kPatienceMs, [&] { return count(peer::kEchoed) == 1; }));
  EXPECT_EQ(params_of(peer::kEchoed), (std::vector<WPARAM>{0xFFFF}));
}

TEST_F(WindowMessageProcessTest, SendingMsgWaitsUntilTheOtherProgramHasRunIt) {
  PeerProcess other("pump", kTitle, m_wnd);
  ASSERT_NE(other.window(), 0u);
  // The other program sends back into this one before it answers: that
  // has happened when SendingMsg returns, without pumping here.
  EXPECT_EQ(SendingMsg("R7714070", peer::kAskBack, 4, static_cast<LONG>(m_wnd)), 0);
  EXPECT_EQ(params_of(peer::kAsked), (std::vector<WPARAM>{4}));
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
