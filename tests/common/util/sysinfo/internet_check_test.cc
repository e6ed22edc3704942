/*
 * Checks whether the machine counts as online, which a default route or a resolvable host name is
 * enough to show, and how the host is taken out of a text or URL. The fake probe supplies both the
 * route and the names.
 */
#include "common/util/sysinfo/internet_check.h"

#include <gtest/gtest.h>

#include "tests/common/util/sysinfo/fake_net_probe.h"

namespace {

TEST(InternetCheckTest, AnswersFromTheMachinesState) {
  sysinfotest::ProbeScope probe;
  EXPECT_EQ(InternetCheck(0, "http://www.example.jp/index.html"), FALSE);  // no route, name unknown
  probe->m_route = true;
  // With a route up, the answer is TRUE although this name is not in the host table.
  EXPECT_EQ(InternetCheck(0, "anything"), TRUE);
  probe->m_route = false;
  probe->m_hosts["www.example.jp"] = {"www.example.jp", {}, {{203, 0, 113, 7}}};
  // The scheme, user, port and path have to be removed first, since the table knows the bare name
  // alone.
  EXPECT_EQ(InternetCheck(0, "http://user@www.example.jp:8080/a?b"), TRUE);  // the name resolves
  EXPECT_EQ(InternetCheck(0, ""), FALSE);
  EXPECT_EQ(InternetCheck(0, nullptr), FALSE);
}

TEST(InternetCheckTest, HostOfATextOrUrl) {
  struct Case {
    const char* text;
    const char* host;
  };
  // A bracketed IPv6 address and a text with a blank give an empty host, the same as no text at
  // all.
  const Case cases[] = {
      {"www.example.jp", "www.example.jp"},
      {"https://www.example.jp/a/b", "www.example.jp"},
      {"ftp://u:p@files.example.jp:21/x", "files.example.jp"},
      {"http://[::1]/", ""},
      {"two words", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(yorb::sysinfo::host_of(c.text), c.host) << c.text;
}

}  // namespace
