// Shared set-up of the record-layer tests: a control block aimed at the
// test cluster, an environment with an injected clock and recorded host
// look-ups, a private shared section per test process, and RowText helpers.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <ctime>
#include <string>
#include <vector>

#include "common/dbms/dbms_exports.h"
#include "common/dbms/env.h"
#include "common/dbms/pq.h"
#include "common/dbms/shared_server_inf.h"
#include "common/util/date/clock.h"
#include "platform/settings/settings.h"
#include "platform/shm/shared_section.h"
#include "platform/win/window.h"
#include "tests/support/pg_env.h"
#include "tests/support/private_sections.h"

namespace dbmstest {

// The head of every name these tests make on the shared cluster (tables,
// a role, a database); a second build of the same tests running beside
// this one names its own.
#ifndef DBMS_TEST_NAME_TAG
#define DBMS_TEST_NAME_TAG "dbms"
#endif
inline std::string tagged(const std::string& name) { return std::string(DBMS_TEST_NAME_TAG) + name; }

// Each test process gets its own SharedServerInf, removed again at exit;
// the clock of FakeEnv::at reads local times in the product's default zone,
// whatever TZ the caller has.
inline const bool kPrivateSection = [] {
  setenv("TZ", yorb::date::kDefaultTimeZone, 1);
  tzset();
  return testsupport::use_private_sections("dbmstest");
}();

// The machine as the tests want it: recorded look-ups with scripted
// answers, recorded waits, scripted network answers; and the suite's clock
// set to a given local time.
class FakeEnv : public dbms::SystemEnv {
 public:
  std::vector<std::string> lookups;
  std::deque<int> lookup_answers;  // empty: the real look-up
  std::vector<uint32_t> waits;
  std::deque<int> network_answers;  // empty: 0 (the server answers)
  std::vector<std::string> probed;

  int resolve_ipv4(const std::string& host, uint32_t* address) override {
    lookups.push_back(host);
    if (lookup_answers.empty()) return SystemEnv::resolve_ipv4(host, address);
    int a = lookup_answers.front();
    lookup_answers.pop_front();
    return a;
  }
  void wait_ms(HWND, const char*, char*, uint32_t ms) override { waits.push_back(ms); }
  bool file_exists(const std::string&) override { return false; }
  int open_network_resource(const std::string& remote) override {
    probed.push_back(remote);
    if (network_answers.empty()) return 0;
    int a = network_answers.front();
    network_answers.pop_front();
    return a;
  }

  void at(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day;
    t.tm_hour = hour, t.tm_min = minute, t.tm_sec = second, t.tm_isdst = -1;
    int64_t epoch = std::mktime(&t);
    yorb::date::set_clock([epoch] { return epoch; });
  }
};

// The strings of a RowText up to (not including) its final empty string.
inline std::vector<std::string> row_strings(const char* buffer) {
  std::vector<std::string> out;
  for (const char* p = buffer; *p; p += std::strlen(p) + 1) out.emplace_back(p);
  return out;
}

struct BlockDeleter {
  void operator()(DbmsBlock* b) const {
    if (b->PgConn) dbms::pq::finish(b->PgConn);
    for (auto*& r : b->CursorResult) dbms::pq::clear(r), r = nullptr;
    std::free(b);
  }
};
using BlockPtr = std::unique_ptr<DbmsBlock, BlockDeleter>;

// A zeroed block as the work-area set-up leaves it: ConnStatus 1, the
// connection texts of the test cluster with ConnParam pointing at them.
inline BlockPtr make_block(const std::string& host, const std::string& user = "postgres",
                           const std::string& password = "", const std::string& db = "r77140") {
  BlockPtr b(static_cast<DbmsBlock*>(std::calloc(1, sizeof(DbmsBlock))));
  std::snprintf(b->PgHost, sizeof b->PgHost, "%s", host.c_str());
  std::snprintf(b->PgPort, sizeof b->PgPort, "5432");
  std::snprintf(b->DbName, sizeof b->DbName, "%s", db.c_str());
  std::snprintf(b->DbUser, sizeof b->DbUser, "%s", user.c_str());
  std::snprintf(b->DbPassword, sizeof b->DbPassword, "%s", password.c_str());
  b->ConnParam[kParamHost] = b->PgHost;
  b->ConnParam[kParamPort] = b->PgPort;
  b->ConnParam[kParamDbName] = b->DbName;
  b->ConnParam[kParamUser] = b->DbUser;
  b->ConnParam[kParamPassword] = b->DbPassword;
  b->ConnStatus = 1;
  b->ShowMessage = 0;
  b->SessionId = 12345;
  return b;
}

class DbmsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::settings::clear_overrides();
    // The section outlives a test when the program runs whole: start from
    // a fresh section's check state (no earlier test, interval 0).
    dbms::shared_server_inf().CheckTime = {};
    dbms::shared_server_inf().CheckInterval = 0;
    // The test cluster listens on a port of its own.
    platform::settings::set_override("DatabasePort", testsupport::pg_env().port);
    env = std::make_shared<FakeEnv>();
    previous_env = dbms::set_env(env);
    block = make_block(testsupport::pg_env().host);
    msg.assign(kDbmsSqlBufferSize, '\0');
    table = tagged("_") + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    for (auto& ch : table) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  void TearDown() override {
    dbms::pq::clear_faults();
    yorb::date::set_clock({});
    dbms::set_env(previous_env);
    platform::settings::clear_overrides();
    platform::win::reset_windows();
  }

  // The seven words of a call on `b` (the fixture's block by default).
  int32_t open(DbmsBlock* b = nullptr, HWND owner = 0, int16_t file = 0) {
    return DBMS_OPEN(owner, &host_port, "R7714070", msg.data(), b ? b : block.get(), 0, file, 0);
  }
  void sql(const std::string& text, DbmsBlock* b = nullptr) {
    DbmsBlock* t = b ? b : block.get();
    std::memset(t->SqlBuffer, 0, sizeof t->SqlBuffer);
    std::memcpy(t->SqlBuffer, text.data(), text.size());
  }
  // Runs an export on the fixture's block with the caller's text.
  template <class F>
  int32_t call(F fn, const std::string& text, int16_t file = 1, int32_t function_no = 0, HWND owner = 0) {
    sql(text);
    return fn(owner, "R7714070", msg.data(), block.get(), function_no, file, 1);
  }
  // In a death test's child: leaves the parent's connection alone (a
  // finish would end its backend) and opens one of its own.
  void own_connection() {
    (void)block.release();
    block = make_block(testsupport::pg_env().host);
    ASSERT_EQ(open(), 0);
  }
  std::vector<std::string> rows() const { return row_strings(block->SqlBuffer); }
  std::string message() const { return std::string(msg.c_str()); }

  std::shared_ptr<FakeEnv> env;
  std::shared_ptr<dbms::Env> previous_env;
  BlockPtr block;
  HostPortRecord host_port{};
  std::string msg;
  std::string table;
};

}  // namespace dbmstest
