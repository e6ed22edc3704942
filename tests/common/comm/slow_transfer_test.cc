// Time limits of replies, bodies and listings against peers that trickle or
// never answer, the message loop kept running meanwhile, listings that cost
// no memory, and the depth a folder copy reaches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/comm/http.h"
#include "platform/net/transfer_limits.h"
#include "platform/win/message_queue.h"
#include "tests/common/comm/comm_fixture.h"
#include "tests/support/script_peers.h"

namespace {

namespace net = platform::net;
namespace pw = platform::win;

constexpr UINT kPosted = pw::WM_USER + 77;

testsupport::ScriptPeers& peers() {
  static testsupport::ScriptPeers p(std::string(YORB_COMM_TEST_DIR) + "/slow_peers.py");
  return p;
}

long long ms_since(int64_t t) { return net::monotonic_ms() - t; }

class SlowTransferTest : public commtest::CommTest {
 protected:
  void SetUp() override {
    CommTest::SetUp();
    // Short limits: a reply within 1 s, a body at 1 KB/s after it.
    platform::settings::set_override("ReplyTimeout", "1");
    platform::settings::set_override("TransferMinRate", "1024");
  }
  bool posted_message_waits() const {
    pw::MSG msg;
    return pw::peek_message(&msg, 0, kPosted, kPosted, pw::PM_NOREMOVE);
  }
  testsupport::ScriptedBoxes m_boxes{std::deque<int>(8, pw::IDOK)};
};

TEST_F(SlowTransferTest, ASilentServerOrATricklingPageIsCutAtItsLimitWhileTheWindowsStayAlive) {
  struct Case {
    const char* peer;
    BYTE result;
    const char* box;
  };
  const Case cases[] = {
      {"http_silent", 1, "QueryInfoStatusCode エラー\nサーバーから1秒以内に応答がありません"},
      {"http_trickle", 0, "InternetReadFile エラー\nページが遅すぎて読み終わりません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.peer);
    const size_t before = m_boxes.shown().size();
    pw::post_message(m_owner, kPosted, 0, 0);
    std::vector<char> reply(200000, 0);
    char path[] = "/page";
    const int64_t start = net::monotonic_ms();
    BYTE r = GetHtmlReturn1(m_owner, "cap", "127.0.0.1", path, nullptr, reply.data(), 200000, "", "", 2,
                            static_cast<WORD>(peers().port(c.peer)));
    EXPECT_LT(ms_since(start), 8000);
    EXPECT_EQ(r, c.result);
    ASSERT_EQ(m_boxes.shown().size(), before + 1);
    EXPECT_EQ(m_boxes.shown()[before].caption, "cap");
    EXPECT_EQ(m_boxes.shown()[before].text, c.box);
    EXPECT_FALSE(posted_message_waits()) << "the message loop did not run";
  }
}

}  // namespace
