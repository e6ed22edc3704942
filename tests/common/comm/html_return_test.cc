#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "common/comm/http.h"
#include "platform/win/clock.h"
#include "tests/common/comm/comm_fixture.h"

namespace {

namespace pw = platform::win;
using testsupport::recorded_requests;

class HtmlReturnTest : public commtest::CommTest {
 protected:
  void SetUp() override {
    CommTest::SetUp();
    m_reply.assign(300000, 0);
    platform::settings::set_override("ExtraCaFile", testsupport::net_env().ca_file.string());
  }
  std::string marker() const { return "/" + m_name; }
  BYTE one(const char* server, std::string& path, const char* headers, BYTE method, WORD port,
           const char* user = "", const char* password = "", DWORD size = 300000) {
    path.push_back(0);
    BYTE r = GetHtmlReturn1(m_owner, "cap", server, path.data(), headers, m_reply.data(), size, user, password, method,
                            port);
    path = path.c_str();
    return r;
  }
  BYTE two(const char* server, std::string& path, std::deque<std::string>* headers, BYTE method, WORD port,
           DWORD size = 300000) {
    path.push_back(0);
    BYTE r = GetHtmlReturn2(m_owner, "cap", server, path.data(), headers, m_reply.data(), size, "", "", method, port);
    path = path.c_str();
    return r;
  }
  std::string reply() const { return m_reply.data(); }
  std::vector<char> m_reply;
};

TEST_F(HtmlReturnTest, PathBodyAndHeadersAsTheServerSawThem) {
  struct Case {
    int form;  // 1 or 2
    BYTE method;
    const char* sent_method;
    std::string sent_path, sent_body, left_path;
  } cases[] = {
      {1, 1, "POST", marker() + "/1p/find?name=abc", "", marker() + "/1p/find"},
      {1, 2, "GET", marker() + "/1g/find?name=abc", "", marker() + "/1g/find"},
      {2, 1, "POST", marker() + "/2p/find", "name=abc", marker() + "/2p/find"},
      {2, 2, "GET", marker() + "/2g/find?name=abc", "", marker() + "/2g/find?name=abc"},
  };
  for (const auto& c : cases) {
    std::string path = c.sent_path.substr(0, c.sent_path.find('?')) + "?name=abc";
    m_reply.assign(m_reply.size(), 0);
    std::deque<std::string> queue{"X-Line: one", "X-Other: two"};
    BYTE r = c.form == 1 ? one(commtest::host(1), path, "X-Line: one\r\nX-Other: two\r\n", c.method, 80)
                         : two(commtest::host(1), path, &queue, c.method, 80);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(path, c.left_path);
    EXPECT_TRUE(queue.empty() || c.form == 1);
    std::string tag = c.sent_path.substr(marker().size(), 3);
    auto seen = recorded_requests(marker() + tag);
    ASSERT_EQ(seen.size(), 1u) << tag;
    EXPECT_EQ(seen[0].method, c.sent_method);
    EXPECT_EQ(seen[0].path, c.sent_path);
    EXPECT_EQ(seen[0].body, c.sent_body);
    EXPECT_EQ(seen[0].header("User-Agent"), "HttpTest1 Browser");
    EXPECT_EQ(seen[0].header("X-Line"), "one");
    EXPECT_EQ(seen[0].header("X-Other"), "two");
    // Nothing the caller did not ask for.
    EXPECT_FALSE(seen[0].header("Content-Type"));
    EXPECT_FALSE(seen[0].header("Accept"));
    EXPECT_FALSE(seen[0].header("Authorization"));
    EXPECT_EQ(reply(), "<html>" + std::string(c.sent_method) + " " + c.sent_path + "</html>");
  }
}

TEST_F(HtmlReturnTest, BadHeaderLinesAreRefusedWithTheirBoxes) {
  testsupport::ScriptedBoxes boxes({pw::IDOK, pw::IDOK, pw::IDOK});
  std::string path = marker() + "/h1";
  EXPECT_EQ(one(commtest::host(1), path, "X-Good: 1\r\nno colon here\r\n", 2, 80), 0);
  std::deque<std::string> queue{"X-Kept: yes", "Bad Name: x", "X-Kept: again"};
  std::string path2 = marker() + "/h2";
  EXPECT_EQ(two(commtest::host(1), path2, &queue, 2, 80), 0);
  ASSERT_EQ(boxes.shown().size(), 3u);
  EXPECT_EQ(boxes.shown()[0].text, "AddRequest エラー");
  EXPECT_EQ(boxes.shown()[0].caption, "cap");
  EXPECT_EQ(boxes.shown()[1].text, "AddRequestHeaders() エラー(Bad Name: x\r\n)");
  EXPECT_EQ(boxes.shown()[2].text, "AddRequestHeaders() エラー(X-Kept: again\r\n)");
  auto h1 = recorded_requests(marker() + "/h1");
  ASSERT_EQ(h1.size(), 1u);
  EXPECT_FALSE(h1[0].header("X-Good"));
  auto h2 = recorded_requests(marker() + "/h2");
  ASSERT_EQ(h2.size(), 1u);
  EXPECT_EQ(h2[0].header("X-Kept"), "yes");
}

TEST_F(HtmlReturnTest, RedirectsToTheSameHostOnlyAndOnlyAFewTimes) {
  std::deque<std::string> queue{"X-First: only"};
  std::string path = marker() + commtest::with_host("/r1/redirect?to=http://", 1, "") + marker() + "/landed";
  EXPECT_EQ(two(commtest::host(1), path, &queue, 2, 80), 0);
  auto all = recorded_requests(marker() + "/landed");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].header("X-First"), "only");
  std::vector<testsupport::RecordedRequest> landed(all.begin() + 1, all.end());
  EXPECT_EQ(landed[0].path, marker() + "/landed");
  EXPECT_EQ(landed[0].method, "GET");
  EXPECT_FALSE(landed[0].header("X-First"));
  EXPECT_EQ(reply(), "<html>GET " + marker() + "/landed</html>");

  // A host that merely contains the server's name is another host.
  m_reply.assign(m_reply.size(), 0);
  std::string away = marker() + commtest::with_host("/r2/redirect?to=http://", 1, ".example") + marker() + "/away";
  EXPECT_EQ(one(commtest::host(1), away, nullptr, 2, 80), 0);
  ASSERT_EQ(recorded_requests(marker() + "/away").size(), 1u);  // only the first request
  EXPECT_EQ(reply(), "");

  std::string loop = marker() + "/loop";
  EXPECT_EQ(one(commtest::host(1), loop, nullptr, 2, 80), 0);
  EXPECT_EQ(recorded_requests(marker() + "/loop").size(), 6u);  // the request and five redirects

  std::string missing = marker() + "/status404";
  EXPECT_EQ(one(commtest::host(1), missing, nullptr, 2, 80), 0);
  EXPECT_EQ(reply(), "");
}

TEST_F(HtmlReturnTest, ReplyIsReadInBlocksWithoutTabsAndWithinTheBuffer) {
  std::string tabs = marker() + "/tabs";
  EXPECT_EQ(one(commtest::host(1), tabs, nullptr, 2, 80), 0);
  EXPECT_EQ(reply(), "<html>abc</html>");

  // The first block ends the page: what follows is not read.
  m_reply.assign(m_reply.size(), 0);
  std::string blocks = marker() + "/blocks";
  EXPECT_EQ(one(commtest::host(1), blocks, nullptr, 2, 80), 0);
  EXPECT_EQ(reply().size(), 65599u);
  EXPECT_EQ(reply().substr(65599 - 7), "</HTML>");

  // Too long: the blocks that fitted stay, and both boxes say so.
  struct Case {
    DWORD size;
    size_t kept;
  } cases[] = {{1, 0}, {1000, 0}, {100000, 65599}};
  for (const auto& c : cases) {
    testsupport::ScriptedBoxes boxes({pw::IDOK, pw::IDOK});
    m_reply.assign(m_reply.size(), 0);
    std::string longer = marker() + "/long?n=150000";
    EXPECT_EQ(one(commtest::host(1), longer, nullptr, 2, 80, "", "", c.size), 0);
    EXPECT_EQ(reply().size(), c.kept) << c.size;
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].caption, "1");
    EXPECT_EQ(boxes.shown()[0].text, reply());
    EXPECT_EQ(boxes.shown()[1].caption, "GetHtmlReturn()");
    EXPECT_EQ(boxes.shown()[1].text, "HtmlReturn Length is Over");
  }
}

TEST_F(HtmlReturnTest, PortsMethodsAndCertificates) {
  // Another port: plain HTTP for the first form, no request for the second.
  std::string p1 = marker() + "/port1";
  EXPECT_EQ(one(commtest::host(1), p1, nullptr, 2, 8026), 0);
  EXPECT_EQ(reply(), "<html>GET " + marker() + "/port1</html>");
  {
    testsupport::ScriptedBoxes boxes({pw::IDOK, pw::IDOK, pw::IDOK});
    std::string p0 = marker() + "/no-server";
    EXPECT_EQ(one("", p0, nullptr, 2, 80), 0);
    std::string p2 = marker() + "/port2";
    EXPECT_EQ(two(commtest::host(1), p2, nullptr, 2, 8026), 0);
    std::string p3 = marker() + "/method3";
    EXPECT_EQ(one(commtest::host(1), p3, nullptr, 3, 80), 0);
    ASSERT_EQ(boxes.shown().size(), 3u);
    EXPECT_EQ(boxes.shown()[0].text, "GetHttpConnection エラー");
    EXPECT_EQ(boxes.shown()[1].text, "OpenRequest エラー");
    EXPECT_EQ(boxes.shown()[2].text, "OpenRequest エラー");
    EXPECT_TRUE(recorded_requests(marker() + "/port2").empty());
    EXPECT_TRUE(recorded_requests(marker() + "/method3").empty());
  }
  // TLS on 443 with the test authority trusted; credentials only there.
  m_reply.assign(m_reply.size(), 0);
  std::string tls = marker() + "/tls";
  EXPECT_EQ(one(commtest::host(1), tls, nullptr, 1, 443, "dealer", "secret"), 0);
  EXPECT_EQ(reply(), "<html>POST " + marker() + "/tls</html>");
  auto seen = recorded_requests(marker() + "/tls");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].port, 443);
  EXPECT_EQ(seen[0].header("Authorization"), "Basic ZGVhbGVyOnNlY3JldA==");
  std::string plain = marker() + "/plain-credentials";
  EXPECT_EQ(one(commtest::host(1), plain, nullptr, 1, 80, "dealer", "secret"), 0);
  auto plain_seen = recorded_requests(marker() + "/plain-credentials");
  ASSERT_EQ(plain_seen.size(), 1u);
  EXPECT_FALSE(plain_seen[0].header("Authorization"));

  // Certificates nobody trusted signed, no server, no trust: no send.
  testsupport::ScriptedBoxes boxes({pw::IDOK, pw::IDOK, pw::IDOK});
  std::string stranger = marker() + "/stranger";
  EXPECT_EQ(one(commtest::host(3), stranger, nullptr, 2, 443), 1);
  std::string nobody = marker() + "/nobody";
  EXPECT_EQ(one(commtest::host(9), nobody, nullptr, 2, 80), 1);
  platform::settings::set_override("ExtraCaFile", "");
  std::string untrusted = marker() + "/untrusted";
  EXPECT_EQ(one(commtest::host(1), untrusted, nullptr, 2, 443), 1);
  ASSERT_EQ(boxes.shown().size(), 3u);
  for (const auto& b : boxes.shown()) {
    EXPECT_EQ(b.text, "SendRequest エラー");
    EXPECT_EQ(b.caption, "cap");
    EXPECT_EQ(b.owner, m_owner);
  }
  EXPECT_TRUE(recorded_requests(marker() + "/stranger").empty());
  EXPECT_TRUE(recorded_requests(marker() + "/untrusted").empty());
}

TEST_F(HtmlReturnTest, ABrokenExchangeIsTriedAFewTimesThenReported) {
  auto clock = std::make_shared<pw::VirtualClock>();
  auto previous = pw::set_clock(clock);
  testsupport::ScriptedBoxes boxes({pw::IDOK});
  const uint64_t start = pw::now_ms();
  std::string drop = marker() + "/drop";
  EXPECT_EQ(one(commtest::host(1), drop, nullptr, 2, 80), 1);
  EXPECT_EQ(pw::now_ms() - start, 120000u);  // two waits of a minute
  pw::set_clock(previous);
  EXPECT_EQ(recorded_requests(marker() + "/drop").size(), 3u);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "SendRequest エラー");
}

}  // namespace
