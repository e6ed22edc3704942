/*
 * Checks the connection status record against a fake network probe. Records are filled with 0x55
 * before the call, so the tests can tell bytes that were written from bytes left as the caller had
 * them.
 */
#include "common/util/sysinfo/connect_status.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/common/util/sysinfo/fake_net_probe.h"

namespace {

TEST(ConnectStatusTest, LocalNetworkAndProxy) {
  sysinfotest::ProbeScope probe;
  probe->m_route = true;
  probe->m_proxy = true;
  ConnectStatusRecord s;
  std::memset(&s, 0x55, sizeof s);
  EXPECT_EQ(GetInternetConnectStatus(0, "c", &s), 1);
  EXPECT_EQ(s.Connected, 1);
  // Each kind is padded with blanks to ten columns and the kinds are joined, so two of them take
  // 20 characters.
  EXPECT_STREQ(s.Kinds, "LAN       PROXY     ");
  EXPECT_EQ(s.AccessPoint[0], '\0');
}

TEST(ConnectStatusTest, NoConnection) {
  sysinfotest::ProbeScope probe;
  ConnectStatusRecord s{};
  EXPECT_EQ(GetInternetConnectStatus(0, "c", &s), 0);
  EXPECT_STREQ(s.Kinds, "fault     ");
}

TEST(ConnectStatusTest, OnlyThePhoneNumberFieldsOfTheEntryAreCleared) {
  sysinfotest::ProbeScope probe;
  probe->m_route = true;
  ConnectStatusRecord s;
  std::memset(&s, 0x55, sizeof s);
  GetInternetConnectStatus(0, "c", &s);
  EXPECT_STREQ(s.Kinds, "LAN       ");
  const BYTE* e = s.PhoneBookEntry;
  EXPECT_EQ(e[0], 0x55);   // the entry's size word is the caller's
  EXPECT_EQ(e[7], 0x55);   // and its options
  // The cleared range is bytes 8 to 155; byte 156 is the first one after it that must keep the
  // caller's value.
  for (int i = 8; i < 27 + 129; ++i) ASSERT_EQ(e[i], 0) << i;  // country, area code, number
  EXPECT_EQ(e[27 + 129], 0x55);
}

}  // namespace
