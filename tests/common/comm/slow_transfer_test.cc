// Time limits of replies, bodies and listings against peers that trickle or
// never answer, the message loop kept running meanwhile, listings that cost
// no memory, and the depth a folder copy reaches.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/comm/ftp_folder_copy.h"
#include "common/comm/http.h"
#include "platform/net/ftp_session.h"
#include "platform/net/transfer_limits.h"
#include "platform/win/message_queue.h"
#include "tests/common/comm/comm_fixture.h"
#include "tests/support/peak_memory.h"
#include "tests/support/script_peers.h"

namespace {

namespace fs = std::filesystem;
namespace net = platform::net;
namespace pw = platform::win;

constexpr UINT kPosted = pw::WM_USER + 77;

// The static is built on the first call, so the peers start once and are shared by the tests of
// this process.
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
  // Looks at the windows of this thread without removing the message, so asking changes nothing.
  // False after a transfer means that the message loop ran and took the message out.
  bool posted_message_waits() const {
    pw::MSG msg;
    return pw::peek_message(&msg, 0, kPosted, kPosted, pw::PM_NOREMOVE);
  }
  // The limits of 30 s lie far above the 8 s the tests allow, so a cut within that time has to
  // come from the ReplyTimeout setting. The callback keeps the pointer, so the counter must
  // outlive the session, as it does when declared before it.
  std::unique_ptr<net::FtpSession> session(int* waits) {
    auto s = net::FtpSession::create("test");
    s->set_timeout(net::FtpTimeout::connect, 30000);
    s->set_timeout(net::FtpTimeout::receive, 30000);
    s->set_timeout(net::FtpTimeout::send, 30000);
    s->set_waiting([waits] { ++*waits; });
    return s;
  }
  std::unique_ptr<net::FtpSession> ftp(const char* peer, int* waits) {
    return commtest::loopback_ftp(peers().port(peer), [waits] { ++*waits; });
  }
  // Eight OK answers, more than any test here uses up.
  testsupport::ScriptedBoxes m_boxes{std::deque<int>(8, pw::IDOK)};
};

// The silent peer sends no status, which gives result 1. The trickling one gets past the status,
// so its result is 0 and the box is about the body, which comes slower than the 1024 bytes per
// second of TransferMinRate.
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

TEST_F(SlowTransferTest, ATricklingListingIsCutAtItsPace) {
  int waits = 0;
  auto s = ftp("ftp_trickle", &waits);
  int entries = 0;
  const int64_t start = net::monotonic_ms();
  // The lambda counts the entry and returns true to go on, so the listing is not ended from this
  // side.
  EXPECT_EQ(s->list("/", [&](const net::FtpEntry&) { return ++entries, true; }), net::FtpResult::timed_out);
  EXPECT_LT(ms_since(start), 8000);
  EXPECT_EQ(entries, 0);
  // The waiting callback has to come repeatedly during the listing, not once at its end.
  EXPECT_GT(waits, 5) << "nothing was called while the listing waited";
}

// A listing that trickles or loses its data connection names only part of
// the folder: the copy ends with a box that says so, and fails.
TEST_F(SlowTransferTest, AFolderCopyWhoseListingIsCutOrDroppedFailsWithABox) {
  struct Case {
    const char* peer;
    const char* reason;
  };
  for (const Case& c : {Case{"ftp_trickle", "timed out"}, Case{"ftp_dropped", "failed"}}) {
    SCOPED_TRACE(c.peer);
    int waits = 0;
    auto s = ftp(c.peer, &waits);
    // The same folder has two names: the copy gets it as C:\list_ plus the peer, and the checks
    // reach it on disk through this path.
    const fs::path target = local(std::string("list_") + c.peer);
    fs::create_directories(target);
    const size_t before = m_boxes.shown().size();
    const int64_t start = net::monotonic_ms();
    EXPECT_EQ(yorb::comm::copy_folder_down(m_owner, "/d", "C:\\list_" + std::string(c.peer), *s, false),
              yorb::comm::FolderCopy::failed);
    EXPECT_LT(ms_since(start), 8000);
    ASSERT_EQ(m_boxes.shown().size(), before + 1);
    EXPECT_EQ(m_boxes.shown()[before].caption, "FtpCopyDirectoryGet");
    EXPECT_EQ(m_boxes.shown()[before].text, std::string("フォルダー[/d]の一覧を読めません。\n") + c.reason);
    EXPECT_TRUE(fs::is_empty(target));
  }
}

TEST_F(SlowTransferTest, AnFtpReplyThatNeverEndsIsCutAtTheReplyLimit) {
  int waits = 0;
  auto s = session(&waits);
  const int64_t start = net::monotonic_ms();
  // The endless reply is met inside connect(), so that call itself has to give up, long before the
  // session's own 30 s.
  EXPECT_EQ(s->connect("127.0.0.1", static_cast<uint16_t>(peers().port("ftp_endless")), "u", "p", true),
            net::FtpResult::timed_out);
  EXPECT_LT(ms_since(start), 8000);
  EXPECT_GT(waits, 5);
}

TEST_F(SlowTransferTest, AHugeListingIsReadWithoutHoldingIt) {
  int waits = 0;
  auto s = ftp("ftp_big", &waits);
  // The peak is reset first, or memory used by an earlier test could hide what the listing adds.
  testsupport::reset_peak_memory();
  const long base = testsupport::peak_memory_kb();
  ASSERT_GT(base, 0);
  int entries = 0;
  EXPECT_EQ(s->list("/", [&](const net::FtpEntry&) { return ++entries, true; }), net::FtpResult::ok);
  // The peer's lines yield no entries although the result is ok, so the callback is not called at
  // all.
  EXPECT_EQ(entries, 0);
  // The listing is 64 MB; what it may add to the peak is a small part of it.
  EXPECT_LT(testsupport::peak_memory_kb() - base, 16 * 1024);
}

TEST_F(SlowTransferTest, AFolderCopyStopsAtTheDepthOfTheSetting) {
  platform::settings::set_override("FtpCopyDepth", "5");
  int waits = 0;
  auto s = ftp("ftp_deep", &waits);
  const fs::path target = local("deep");
  fs::create_directories(target);
  // The levels below the limit are left out: the copy is not whole.
  EXPECT_EQ(yorb::comm::copy_folder_down(m_owner, "/d", "C:\\deep", *s, false), yorb::comm::FolderCopy::partial);
  // With a depth of 5, five levels below /d are made and the sixth is not: x/x/x/x/x exists but
  // holds no further x, and the single box names that folder.
  fs::path five = target / "x" / "x" / "x" / "x" / "x";
  EXPECT_TRUE(fs::is_directory(five));
  EXPECT_FALSE(fs::exists(five / "x"));
  ASSERT_EQ(m_boxes.shown().size(), 1u);
  EXPECT_EQ(m_boxes.shown()[0].caption, "FtpCopyDirectoryGet");
  EXPECT_NE(m_boxes.shown()[0].text.find("/d/x/x/x/x/x"), std::string::npos) << m_boxes.shown()[0].text;
}

}  // namespace
