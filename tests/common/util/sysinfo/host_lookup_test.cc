/*
 * Checks host lookups by name and by address, and the local host name, through the caller-supplied
 * records and buffers they fill. Most tests put a fake probe in place with its own host table,
 * while the last one goes through the real resolver. Lookups return 0 when found and 1 when not;
 * GetHostName returns -1 on failure and also shows a box.
 */
#include "common/util/sysinfo/host_lookup.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "tests/common/util/sysinfo/fake_net_probe.h"
#include "tests/support/scripted_boxes.h"

namespace pw = platform::win;

namespace {

DWORD address_word(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  const uint8_t bytes[4] = {a, b, c, d};
  DWORD w;
  std::memcpy(&w, bytes, 4);
  return w;
}

TEST(HostLookupTest, ByNameFillsTheRecord) {
  sysinfotest::ProbeScope probe;
  probe->m_hosts["db"] = {"db.example.lan", {}, {{192, 168, 1, 20}}};
  probe->m_hosts["ftp"] = {"files.example.lan", {"ftp.example.lan", "up"}, {{10, 0, 0, 5}, {10, 0, 0, 6}}};
  HostEntryRecord r;
  // Filling with 'x' means the empty alias below must have been written by the call.
  std::memset(&r, 'x', sizeof r);
  ASSERT_EQ(GetHostByName(0, "c", "db", &r), 0);
  EXPECT_STREQ(r.HostName, "db.example.lan");
  EXPECT_STREQ(r.Alias, "");  // no alias names
  // 2 is AF_INET, and 4 is the length of an IPv4 address in bytes.
  EXPECT_EQ(r.AddrType, 2);
  EXPECT_EQ(r.AddrLength, 4);
  EXPECT_EQ(std::memcmp(r.Addr, "\xC0\xA8\x01\x14", 4), 0);
  // The same record is used again, so old values must be overwritten. Of the two aliases and two
  // addresses, the first of each is kept.
  ASSERT_EQ(GetHostByName(0, "c", "ftp", &r), 0);
  EXPECT_STREQ(r.Alias, "ftp.example.lan");
  EXPECT_EQ(r.Addr[3], 5);
}

TEST(HostLookupTest, NotFoundLeavesTheRecordAlone) {
  sysinfotest::ProbeScope probe;
  HostEntryRecord r;
  std::memset(&r, 'x', sizeof r);
  EXPECT_EQ(GetHostByName(0, "c", "nowhere", &r), 1);
  EXPECT_EQ(GetHostByAddr(0, "c", address_word(10, 9, 9, 9), 0, 0, &r), 1);
  EXPECT_EQ(r.HostName[0], 'x');
}

TEST(HostLookupTest, ByAddressAndTheZeroAddress) {
  sysinfotest::ProbeScope probe;
  probe->m_hosts["db"] = {"db.example.lan", {}, {{192, 168, 1, 20}}};
  HostEntryRecord r{};
  EXPECT_EQ(GetHostByAddr(0, "c", address_word(192, 168, 1, 20), 0, 0, &r), 0);
  EXPECT_STREQ(r.HostName, "db.example.lan");
  const int before = probe->m_lookups;
  // The zero address is refused before the probe is reached, which the lookup count confirms.
  EXPECT_EQ(GetHostByAddr(0, "c", 0, 0, 0, &r), 1);
  EXPECT_EQ(probe->m_lookups, before);  // not even asked
}

TEST(HostLookupTest, LongNamesAreCut) {
  sysinfotest::ProbeScope probe;
  probe->m_hosts["long"] = {std::string(300, 'h'), {std::string(300, 'a')}, {{1, 2, 3, 4}}};
  HostEntryRecord r{};
  ASSERT_EQ(GetHostByName(0, "c", "long", &r), 0);
  // A 300-character name is cut to 254 characters, with the NUL after them.
  EXPECT_EQ(std::strlen(r.HostName), 254u);
  EXPECT_EQ(std::strlen(r.Alias), 254u);
}

TEST(HostLookupTest, LocalHostNameAndItsSocketErrors) {
  sysinfotest::ProbeScope probe;
  // GetHostName is given no length, so the buffer has to have the size it assumes, which the
  // 200-character case below relies on.
  char buf[200];
  EXPECT_EQ(GetHostName(0, "c", buf), 0);
  EXPECT_STREQ(buf, "yorb-host");
  struct Case {
    int error;
    const char* text;
  };
  // The last entry stands for codes without a text of their own, which are reported as "Default".
  const Case cases[] = {
      {ENAMETOOLONG, "The namelen parameter is too small."},
      {ENETDOWN, "The Windows Sockets implementation has detected that the network subsystem has failed."},
      {EIO, "Default"},
  };
  for (const auto& c : cases) {
    probe->m_host_error = c.error;
    // A new set of boxes for each pass keeps the count at one and makes shown()[0] the box of the
    // current error.
    testsupport::ScriptedBoxes boxes({pw::IDOK});
    EXPECT_EQ(GetHostName(0, "R7714070", buf), -1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, c.text);
    EXPECT_EQ(boxes.shown()[0].caption, "GetHostName()");  // never the caller's
    EXPECT_EQ(boxes.shown()[0].style, pw::MB_OK);
  }
  probe->m_host_error = 0;
  // The probe succeeds here, but 200 characters and a NUL need 201 bytes, so the call itself has
  // to fail, with the same text as ENAMETOOLONG.
  probe->m_host = std::string(200, 'n');  // no room for the NUL
  testsupport::ScriptedBoxes boxes({pw::IDOK});
  EXPECT_EQ(GetHostName(0, "c", buf), -1);
  EXPECT_EQ(boxes.shown()[0].text, "The namelen parameter is too small.");
}

// No ProbeScope is set up here, so the lookup uses the probe that is installed by default. Just
// the first byte is checked, which is 127 for any loopback address.
TEST(HostLookupTest, TheRealResolverKnowsLocalhost) {
  HostEntryRecord r{};
  ASSERT_EQ(GetHostByName(0, "c", "localhost", &r), 0);
  EXPECT_EQ(r.Addr[0], 127);
}

}  // namespace
