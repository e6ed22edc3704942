// Control bytes, NUL included, in every name an FTP session takes: refused
// before any command is built or any connection is tried.
#include <gtest/gtest.h>

#include <string>

#include "platform/net/ftp_session.h"

namespace {

namespace net = platform::net;

TEST(FtpControlBytes, EveryControlByteIsRefusedBeforeAnythingIsSent) {
  std::vector<int> bytes;
  for (int b = 0x00; b < 0x20; ++b) bytes.push_back(b);
  bytes.push_back(0x7F);
  for (int b : bytes) {
    SCOPED_TRACE("byte " + std::to_string(b));
    const std::string bad = std::string("a") + static_cast<char>(b) + "b";
    auto s = net::FtpSession::create("test");
    ASSERT_TRUE(s);
    // A host that could only be reached after a long wait: a refusal must
    // come before any try.
    EXPECT_EQ(s->connect("192.0.2.1" + bad, 21, "u", "p", true), net::FtpResult::cannot_connect);
    EXPECT_EQ(s->connect("192.0.2.1", 21, bad, "p", true), net::FtpResult::login_denied);
    EXPECT_EQ(s->connect("192.0.2.1", 21, "u", bad, true), net::FtpResult::login_denied);
    EXPECT_EQ(s->last_error(), "a name holds control characters");
    std::optional<int64_t> when;
    const net::FtpResult results[] = {
        s->set_current_directory(bad),
        s->create_directory(bad),
        s->put(bad, [](char*, size_t) { return size_t{0}; }),
        s->get(bad, [](const char*, size_t) { return true; }),
        s->get_file(bad, "/nonexistent/never"),
        s->list(bad, [](const net::FtpEntry&) { return true; }),
        s->modified_time(bad, &when),
    };
    // Our own refusal, never taken for the server's.
    for (net::FtpResult r : results) EXPECT_EQ(r, net::FtpResult::bad_name);
    EXPECT_EQ(s->last_error(), "a name holds control characters");
  }
}

TEST(FtpControlBytes, OurOwnRefusalIsNeverDescribedAsTheServers) {
  EXPECT_STREQ(net::describe(net::FtpResult::bad_name), "refused here: the name holds control characters");
  EXPECT_STREQ(net::describe(net::FtpResult::refused), "refused by the server");
}

}  // namespace
