/*
 * Checks which addresses and phone numbers Browser and MapDisp turn into a call of the desktop
 * opener, and which boxes MapDisp shows when the directory's page leads to no map. The fixture
 * puts a shell script in the opener's place and points the lookups at the test host. The script
 * records its arguments in a file that opened() waits for. That file outlives a call, so a test
 * that expects no further opening has to remove an earlier one first.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include "common/comm/http.h"
#include "platform/proc/clock.h"
#include "tests/common/comm/comm_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace pw = platform::win;
using testsupport::recorded_requests;

// The desktop opener is a stub that writes its arguments, one per line.
class OpenerTest : public commtest::CommTest {
 protected:
  void SetUp() override {
    CommTest::SetUp();
    m_record = m_drives->root() / "opened.txt";
    fs::path stub = m_drives->root() / "opener.sh";
    // The script writes to a .part file and renames it at the end, so opened() cannot read a
    // half-written record.
    commtest::write_all(stub, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + m_record.string() +
                                  ".part'\nmv '" + m_record.string() + ".part' '" + m_record.string() + "'\n");
    ::chmod(stub.c_str(), 0755);
    platform::settings::set_override("DesktopOpener", stub.string());
    platform::settings::set_override("PhoneDirectoryHost", commtest::host(1));
    platform::settings::set_override("MapSiteHost", commtest::host(1));
  }
  // What the opener was given; empty when it did not run within `wait_ms`
  // (it is another program: on a busy machine it runs late).
  std::string opened(int wait_ms = 30000) {
    platform::proc::SystemClock clock;
    // Polls every 20 ms until the record exists or the time is up.
    for (const uint64_t until = clock.monotonic_ms() + wait_ms; !fs::exists(m_record) && clock.monotonic_ms() < until;)
      ::usleep(20000);
    return fs::exists(m_record) ? commtest::read_all(m_record) : "";
  }
  fs::path m_record;
};

TEST_F(OpenerTest, BrowserOpensWebAddressesOnlyAsOneArgument) {
  // Outer and inner blanks are dropped, while ? and & reach the opener as they are. The stub
  // writes one line per argument, so a single line means a single argument.
  Browser(m_owner, "cap", "  http://exa mple.test/a?b=1&c=2 ", "");
  EXPECT_EQ(opened(), "http://example.test/a?b=1&c=2\n");
  for (const char* refused : {commtest::with_host("ftp://", 1, "/x"), "", "   ", "javascript:alert('http')", "file:///etc/passwd?http",
                              "xhttp://a", "http://", "-http://a"}) {
    fs::remove(m_record);
    Browser(m_owner, "cap", refused, "");
    EXPECT_EQ(opened(300), "") << refused;
  }
}

TEST_F(OpenerTest, MapDispSendsDigitsOnlyAndOpensTheLinkedMap) {
  testsupport::ScriptedBoxes boxes;
  // Only the digits count: 03, 1234 and 5678 join to 0312345678, and the other characters must not
  // reach the request.
  MapDisp(m_owner, "03-1234;rm -rf /&x=5678", "address not used");
  auto seen = recorded_requests("indata=0312345678");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].path, "/wtel/tel?svp=&indata=0312345678");
  EXPECT_EQ(seen[0].body, "");
  EXPECT_EQ(opened(), commtest::with_host("http://", 1, "/wtel/locate?id=0312345678&z=1\n"));
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(OpenerTest, MapDispReportsTheSitesOwnPages) {
  struct Case {
    const char* phone;
    std::vector<std::pair<const char*, const char*>> boxes;  // caption, text
  } cases[] = {
      {"00-00", {{"MapAccess", "パラメーターが不足しています。"}, {"HtmlReturn", "no-good"}}},
      {"1111", {{"MapAccess", "恐らく、トップ画面"}, {"HtmlReturn", "no-good"}}},
      {"2222", {{"HtmlReturn", "no-good"}}},
      {"", {{"MapAccess", "Search Adr"}, {"MapAccess", "恐らく、トップ画面"}}},
  };
  for (const auto& c : cases) {
    // Holds one OK answer for each box the case expects.
    testsupport::ScriptedBoxes boxes(std::deque<int>(c.boxes.size(), pw::IDOK));
    MapDisp(m_owner, c.phone, "");
    ASSERT_EQ(boxes.shown().size(), c.boxes.size()) << c.phone;
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      EXPECT_EQ(boxes.shown()[i].caption, c.boxes[i].first) << c.phone;
      EXPECT_EQ(boxes.shown()[i].text, c.boxes[i].second) << c.phone;
      EXPECT_EQ(boxes.shown()[i].owner, m_owner);
    }
  }
  EXPECT_EQ(opened(300), "");
  EXPECT_FALSE(recorded_requests("/index.aspx").empty());
  // No result is checked; the call only has to return.
  MapSearch(1, 2, 3, 4);
}

}  // namespace
