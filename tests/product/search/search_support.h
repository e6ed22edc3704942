// Test support for the compatible search and the parts-data bridge: a login
// role of this test process that owns a schema of its own (the bridge logs
// in as it, with its password, over TCP), a work area connected as that
// role, and compatible rows loaded through the product's COPY path.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/settings/settings.h"
#include "product/search/connection_one.h"
#include "product/search/search_schema.h"
#include "product/search/tovx_bridge.h"
#include "product/tables/sql_buffer.h"
#include "shared/record_codes.h"
#include "tests/support/pg_env.h"
#include "tests/support/private_sections.h"
#include "tests/support/scripted_boxes.h"

namespace searchtest {

// Each test process keeps the shared sections to itself.
inline const bool kPrivateSections = testsupport::use_private_sections("searchtest");

// Copies a text into a fixed field (NUL-terminated).
template <size_t N>
void set_text(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  text.copy(field, N - 1);
}

// The role and its schema, made by the superuser and dropped at the end.
// Its search path is its schema, so the product's unqualified table names
// reach its tables.
class SearchRole {
 public:
  SearchRole()
      : m_role("r77140_search_" + std::to_string(getpid())), m_password("pw'" + std::to_string(getpid()) + "\\x") {
    testsupport::pg_exec("DROP SCHEMA IF EXISTS " + m_role + " CASCADE;");
    testsupport::pg_exec("DROP ROLE IF EXISTS " + m_role + ";");
    testsupport::pg_exec("CREATE ROLE " + m_role + " LOGIN NOSUPERUSER PASSWORD '" + quoted(m_password) + "';");
    testsupport::pg_exec("CREATE SCHEMA " + m_role + " AUTHORIZATION " + m_role + ";");
    testsupport::pg_exec("ALTER ROLE " + m_role + " SET search_path TO " + m_role + ";");
  }
  ~SearchRole() {
    testsupport::pg_exec("DROP SCHEMA IF EXISTS " + m_role + " CASCADE;");
    testsupport::pg_exec("DROP ROLE IF EXISTS " + m_role + ";");
  }
  SearchRole(const SearchRole&) = delete;
  SearchRole& operator=(const SearchRole&) = delete;

  const std::string& name() const { return m_role; }
  const std::string& password() const { return m_password; }

  // The bridge's settings: TCP with the password, this role.
  void use_in_settings() const {
    platform::settings::set_override(search::kSettingPartsDataHost, "127.0.0.1");
    platform::settings::set_override("DatabasePort", testsupport::pg_env().port);
    platform::settings::set_override(search::kSettingDbUser, m_role);
    platform::settings::set_override(search::kSettingDbPassword, m_password);
    platform::settings::set_override(search::kSettingDevelopmentComputers, "");
  }

  // A value of the role's schema, read as the superuser.
  std::string value(const std::string& sql) const {
    return testsupport::pg_exec("SET search_path TO " + m_role + "; " + sql);
  }

 private:
  static std::string quoted(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out;
  }

  std::string m_role;
  std::string m_password;
};

struct FreeWorkArea {
  void operator()(PCC* pcc) const { free_work_area(pcc); }
};
using WorkArea = std::unique_ptr<PCC, FreeWorkArea>;

using search::dbms1;

// A work area with connection 1 open as the role, the product's tables and
// the stored function created.
inline WorkArea open_work_area(const SearchRole& role) {
  role.use_in_settings();
  WorkArea pcc(allocate_work_area());
  search::prepare_connection(*pcc);
  dbms1(*pcc, rec::A_INITIATE);
  EXPECT_EQ(dbms1(*pcc, rec::B_OPEN), 0) << pcc->MsgBuf;
  EXPECT_TRUE(search::create_missing_tables(*pcc, 0)) << pcc->MsgBuf;
  return pcc;
}

inline void close_work_area(PCC& pcc) { dbms1(pcc, rec::A_TERMINATE); }

// One compatible row: side A, side B and the values that go with them.
struct Compatible {
  uint8_t kind_a;
  uint16_t code_a;
  std::string number_a;
  uint8_t kind_b;
  uint16_t code_b;
  std::string number_b;
  uint32_t f05008 = 0;
  std::string f05009, f05010, f05012, f05013;
  std::string f05011[4];
  uint8_t tempry = 0;
};

// Loads the rows through the product's COPY path (the dispatcher renders
// each record image as a COPY line, texts in their stored form).
inline void load(PCC& pcc, const std::vector<Compatible>& rows) {
  F050Record& r = pcc.RecordArea1.File05.Record;
  ASSERT_EQ(dbms1(pcc, rec::DB_COPY_IN, 5), 0) << pcc.MsgBuf;
  for (const Compatible& c : rows) {
    std::memset(&r, 0, sizeof r);
    r.f05014 = c.kind_a;
    r.f05001 = c.code_a;
    set_text(r.f05002, c.number_a);
    r.f05004 = c.kind_b;
    r.f05005 = c.code_b;
    set_text(r.f05006, c.number_b);
    r.f05008 = c.f05008;
    set_text(r.f05009, c.f05009);
    set_text(r.f05010, c.f05010);
    for (int i = 0; i < 4; ++i) set_text(r.f05011[i], c.f05011[i]);
    set_text(r.f05012, c.f05012);
    set_text(r.f05013, c.f05013);
    r.tempry = c.tempry;
    ASSERT_EQ(dbms1(pcc, rec::DB_COPY_LINE, 5), 0) << pcc.MsgBuf;
  }
  ASSERT_EQ(dbms1(pcc, rec::DB_COPY_DATA_END, 5), 0) << pcc.MsgBuf;
  ASSERT_EQ(dbms1(pcc, rec::DB_COPY_FINISH, 5), 0) << pcc.MsgBuf;
}

// A test suite on the role's tables: one role for the suite, a work area
// connected as it for each test, both tables emptied before each test, and
// message boxes answered only by script (an unexpected one fails the test).
class OnServer : public testing::Test {
 protected:
  static void SetUpTestSuite() { role = new SearchRole; }
  static void TearDownTestSuite() {
    delete role;
    role = nullptr;
  }
  void SetUp() override {
    pcc = open_work_area(*role);
    role->value("TRUNCATE f050, f080;");
  }
  void TearDown() override {
    close_work_area(*pcc);
    platform::settings::clear_overrides();
  }

  static inline SearchRole* role = nullptr;
  testsupport::ScriptedBoxes boxes;
  WorkArea pcc;
};

}  // namespace searchtest
