/*
 * Checks how an address is split into service, host, port and object, and how bytes are
 * percent-encoded.
 */
#include "platform/net/url_parts.h"

#include <gtest/gtest.h>

namespace net = platform::net;

namespace {

TEST(SplitUrl, PartsOfAddressesAndWhatIsNoAddress) {
  struct Case {
    const char* text;
    bool ok;
    net::Service service;
    const char* host;
    int port;  // 0: none
    // Query and fragment stay in the object. A query straight after the host gets a "/" in front,
    // while an address with nothing after the host has an empty object.
    const char* object;
  } cases[] = {
      {"ftp://127.0.26.1", true, net::Service::ftp, "127.0.26.1", 0, ""},
      {"FTP://user:pw@host.example:2121/a/b", true, net::Service::ftp, "host.example", 2121, "/a/b"},
      {"http://h/p?q=1#f", true, net::Service::http, "h", 0, "/p?q=1#f"},
      {"https://[::1]:8443/x", true, net::Service::https, "[::1]", 8443, "/x"},
      {"gopher://h", true, net::Service::other, "h", 0, ""},
      {"ftp://", true, net::Service::ftp, "", 0, ""},
      {"http://h?x", true, net::Service::http, "h", 0, "/?x"},
      {"127.0.26.1", false},
      {"ftp://h:abc", false},
      {"ftp://h:70000", false},
      {"://h", false},
      {"1ftp://h", false},
  };
  for (const auto& c : cases) {
    net::UrlParts p;
    ASSERT_EQ(net::split_url(c.text, &p), c.ok) << c.text;
    // Refused rows fill in only the text and the flag, so there are no parts to compare.
    if (!c.ok) continue;
    EXPECT_EQ(p.service, c.service) << c.text;
    EXPECT_EQ(p.host, c.host) << c.text;
    EXPECT_EQ(p.port.value_or(0), c.port) << c.text;
    EXPECT_EQ(p.object, c.object) << c.text;
  }
}

TEST(PercentEncode, KeepsOnlyUnreservedBytes) {
  // The flag decides whether "/" is kept. Encoding goes byte by byte, so a double-byte character
  // becomes two escapes.
  EXPECT_EQ(net::percent_encode("a b/c%d?e#\x95\x5C", true), "a%20b/c%25d%3Fe%23%95%5C");
  EXPECT_EQ(net::percent_encode("a/b", false), "a%2Fb");
}

}  // namespace
