// Service addressing: aliases to the service host and ports, the server
// table in the shared section, and the plain IPv4 look-up.
#include <arpa/inet.h>
#include <netdb.h>

#include "common/dbms/service_address.h"
#include "common/dbms/shared_server_inf.h"
#include "tests/common/dbms/dbms_fixture.h"

namespace {

// Turns host aliases into the service host and its ports, reads single fields of the server table,
// and looks up IPv4 addresses. Alias results depend on the prefix and target host set in SetUp and
// on the date given to the injected clock. The table tests fill the shared section through the
// parser and then read it back through the exports. The first-use test stands outside this fixture
// because it needs a process that has not touched the section.
class AddressTest : public dbmstest::DbmsTest {
 protected:
  void SetUp() override {
    DbmsTest::SetUp();
    // The base fixture has set DatabasePort to the cluster's own port; it is cleared here because
    // the cases expect the default 5432.
    platform::settings::clear_overrides();
    platform::settings::set_override("ServiceAliasPrefix", "yorb");
    platform::settings::set_override("ServiceTargetHost", "yorb00.service.example");
  }
  HostPortRecord convert(const char* alias, int yyyymmdd) {
    // 20170815 splits into 2017, 8 and 15; noon keeps the time well inside that local day.
    env->at(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100, 12, 0, 0);
    HostPortRecord r{};
    std::snprintf(r.HostAlias, sizeof r.HostAlias, "%s", alias);
    DomainPortConversion(&r);
    return r;
  }
};

TEST_F(AddressTest, AliasesAndOtherNames) {
  // A converted alias adds its number to three bases: yorb05 gives 50200 + 5 for the database,
  // 50100 + 5 for FTP and 50000 + 5 for HTTP. A name that is not converted keeps itself as host,
  // with ports 5432, 21 and 80. The date matters for yorb05, which changes between 15 and 16
  // August 2017.
  struct Case {
    const char* alias;
    int date;
    const char* host;
    unsigned db, ftp, http;
  } cases[] = {
      {"yorb05", 20170815, "yorb05", 5432, 21, 80},  // not yet converted on that day
      {"yorb05", 20170816, "yorb00.service.example", 50205, 50105, 50005},
      {"yorb08", 20100101, "yorb00.service.example", 50208, 50108, 50008},  // any date
      {"yorb04.example", 20100101, "yorb00.service.example", 50204, 50104, 50004},
      {"yorb10", 20100101, "yorb00.service.example", 50210, 50110, 50010},
      {"yorb11", 20100101, "yorb11", 5432, 21, 80},
      {"yorb00", 20240101, "yorb00", 5432, 21, 80},  // outside the range
      {"yorb99", 20240101, "yorb99", 5432, 21, 80},
      {"yorb98", 20240101, "yorb00.service.example", 50298, 50198, 50098},
      {"localhost", 20240101, "localhost", 5432, 21, 80},
      {"192.168.0.9", 20240101, "192.168.0.9", 5432, 21, 80},
      // Three digits: the texts say the same ports as the numbers.
      {"yorb123", 20240101, "yorb00.service.example", 50323, 50223, 50123},
      // Ports beyond 65535: no usable alias.
      {"yorb2", 20240101, "yorb00.service.example", 50202, 50102, 50002},
  };
  for (const auto& c : cases) {
    HostPortRecord r = convert(c.alias, c.date);
    EXPECT_STREQ(r.HostName, c.host) << c.alias << " " << c.date;
    EXPECT_EQ(r.DbPort, c.db) << c.alias;
    EXPECT_EQ(r.FtpPort, c.ftp) << c.alias;
    EXPECT_EQ(r.HttpPort, c.http) << c.alias;
    EXPECT_EQ(std::string(r.DbPortText), std::to_string(c.db)) << c.alias;
    EXPECT_EQ(std::string(r.FtpPortText), std::to_string(c.ftp)) << c.alias;
    EXPECT_EQ(std::string(r.HttpPortText), std::to_string(c.http)) << c.alias;
  }
}

TEST_F(AddressTest, HugeAliasNumberKeepsItself) {
  // 50200 + 50000 is 100200, more than a port can hold, so the name is treated as an ordinary
  // host.
  HostPortRecord r = convert("yorb50000", 20240101);
  EXPECT_STREQ(r.HostName, "yorb50000");
  EXPECT_EQ(r.DbPort, 5432);
}

TEST_F(AddressTest, ConvertedRecordKeepsItsConversion) {
  HostPortRecord r = convert("yorb08", 20240101);
  std::snprintf(r.HostAlias, sizeof r.HostAlias, "otherhost");
  // The second call leaves the earlier result standing although HostAlias has changed; a new
  // conversion needs a fresh record.
  DomainPortConversion(&r);
  EXPECT_STREQ(r.HostName, "yorb00.service.example");
  EXPECT_EQ(r.DbPort, 50208);
}

TEST_F(AddressTest, WithoutTheSettingsNoNameIsAnAlias) {
  platform::settings::clear_overrides();
  HostPortRecord r = convert("yorb08", 20240101);
  EXPECT_STREQ(r.HostName, "yorb08");
  EXPECT_STREQ(r.DbPortText, "5432");
  // DatabasePort replaces the default for names that are not aliases, in the number and in the
  // text alike.
  platform::settings::set_override("DatabasePort", "6543");
  r = convert("db.local", 20240101);
  EXPECT_EQ(r.DbPort, 6543);
  EXPECT_STREQ(r.DbPortText, "6543");
}

// Each process that loads the library writes the table from the setting.
// Earlier tests of this process may have used the section, so the first use
// is made in a process of its own.
TEST(ServerTableOnLoad, ComesFromTheSettingOnFirstUse) {
  // This style starts the test program anew for the child, so the section is not one already
  // filled by this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Part A has four groups of four fields and part B four groups of five: 16 + 20 = 36 commas lead
  // to the first field of part C.
  platform::settings::set_override("ServerEndpointTable", std::string(36, ',') + "srvC0,hostC0");
  EXPECT_EXIT(
      {
        std::fprintf(stderr, "[%s][%s][%s]\n", ServerInf(0), ServerInf(101), ServerInf(50));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "\\[srvC0\\]\\[hostC0\\]\\[\\]");
  platform::settings::clear_overrides();
}

TEST_F(AddressTest, ServerTableFieldsPointIntoTheSharedRecord) {
  std::string table;
  const char* parts[3] = {"A", "B", "C"};
  for (int p = 0; p < 3; ++p)
    for (int g = 0; g < 4; ++g) {
      std::string id = std::string(parts[p]) + std::to_string(g);
      table += "srv" + id + ",host" + id + ",";
      // Groups of parts B and C carry one more field than those of part A, between the host name
      // and the first address.
      if (p > 0) table += std::to_string(g) + std::to_string(g) + ",";
      table += "10.0." + std::to_string(p) + "." + std::to_string(g) + ",10.?.?." + std::to_string(g) + ",";
    }
  ServerInfRecord& r = dbms::shared_server_inf().ServerInf;
  dbms::parse_server_table(table.c_str(), &r);
  EXPECT_STREQ(r.PartA[2].HostName, "hostA2");
  EXPECT_STREQ(r.PartC[3].Address2, "10.?.?.3");

  // Numbers from 0 and from 100 read part C, those from 50 part B, five to a group: 6 is group 1,
  // field 1. The third field is given out at 112 and 52 but not at 2, which returns null.
  EXPECT_STREQ(ServerInf(0), "srvC0");
  EXPECT_STREQ(ServerInf(6), "hostC1");
  EXPECT_EQ(ServerInf(2), nullptr);
  EXPECT_STREQ(ServerInf(3), "10.0.2.0");
  EXPECT_STREQ(ServerInf(19), "10.?.?.3");
  EXPECT_STREQ(ServerInf(100), "srvC0");
  EXPECT_STREQ(ServerInf(112), "22");
  EXPECT_STREQ(ServerInf(103), "10.0.2.3");  // group 3, as 18
  EXPECT_NE(ServerInf(3), ServerInf(103));
  EXPECT_STREQ(ServerInf(52), "00");
  EXPECT_STREQ(ServerInf(56), "hostB1");
  // By the count of five, 58 would be group 1, but it gives group 3's address, just as 103 does in
  // part C.
  EXPECT_STREQ(ServerInf(58), "10.0.1.3");
  EXPECT_EQ(ServerInf(120), nullptr);
  EXPECT_EQ(ServerInf(20), nullptr);
  // The number wraps at 256, so 256 reads the same field as 0.
  EXPECT_EQ(ServerInf(256), ServerInf(0));
  // This compares pointers, not texts: the caller gets the address of the field inside the shared
  // record.
  EXPECT_EQ(ServerInf(1), r.PartC[0].HostName);

  char copy[1664];
  ServerInfGet(copy);
  EXPECT_EQ(std::memcmp(copy, &r, sizeof copy), 0);
  // Long fields are cut to their slots; missing ones stay empty.
  dbms::parse_server_table((std::string(80, 'x') + ",h").c_str(), &r);
  // The parser goes on to the next comma after cutting the 80 characters to 50, so "h" still lands
  // in the host name.
  EXPECT_EQ(std::string(r.PartA[0].ServerName), std::string(50, 'x'));
  EXPECT_STREQ(r.PartA[0].HostName, "h");
  EXPECT_STREQ(r.PartC[3].Address2, "");
}

TEST_F(AddressTest, InternetConnectionCheck) {
  uint32_t local = InternetConnectionCheck("localhost");
  unsigned char bytes[4];
  // The address is in network order, so its bytes are compared as they lie in memory.
  std::memcpy(bytes, &local, 4);
  EXPECT_EQ(bytes[0], 127);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 0);
  EXPECT_EQ(bytes[3], 1);
  EXPECT_TRUE(env->lookups.empty());
  platform::settings::set_override("PartsServerName", "partsrv");
  // The parts server's name is matched without regard to case and gets the local address, without
  // a look-up.
  EXPECT_EQ(InternetConnectionCheck("PARTSRV"), local);
  EXPECT_EQ(InternetConnectionCheck("10.1.2.3"), inet_addr("10.1.2.3"));
  EXPECT_EQ(env->lookups, (std::vector<std::string>{"10.1.2.3"}));
  env->lookup_answers = {EAI_NONAME};
  EXPECT_EQ(InternetConnectionCheck("no.such.host.invalid"), 0u);
}

}  // namespace
