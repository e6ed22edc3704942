// Database rights through the real psql client against the throwaway
// server: what the group's members may do afterwards, what outsiders may
// not, and that no text of the connection runs as a command.
#include "product/setup/authorize.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/settings/settings.h"
#include "platform/win/focus.h"
#include "platform/win/system_metrics.h"
#include "platform/win/window.h"
#include "product/setup/base_exports.h"
#include "product/setup/rights_commands.h"
#include "tests/product/base/base_work.h"
#include "tests/product/base/product_database.h"
#include "tests/support/pg_env.h"

namespace {

namespace fs = std::filesystem;
using basetest::ProductDatabase;

// The whole text is compared, so the padding that lines up GRANT under REVOKE and TO under FROM,
// and the CR LF at each line end, are part of the contract. Table 3 becomes f030.
TEST(RightsCommands, TableLinesKeepTheirSpacingAndQuoteTheGroup) {
  EXPECT_EQ(setup::rights_commands(3, "r77140"),
            "REVOKE ALL ON TABLE f030 FROM GROUP \"r77140-group\";\r\n"
            "GRANT  ALL ON TABLE f030 TO   GROUP \"r77140-group\";\r\n");
}

// A right on a table does not cover the sequence that numbers its rows, so tables 5 and 7 need
// lines of their own for it. Table 6 has no such sequence and must not get one, since a grant on a
// missing object is an error.
TEST(RightsCommands, SerialTablesAlsoCoverTheirSequences) {
  std::string lines = setup::rights_commands(7, "r77140");
  EXPECT_NE(lines.find("REVOKE ALL ON f070_f07000_seq FROM GROUP \"r77140-group\";\r\n"), std::string::npos);
  EXPECT_NE(lines.find("GRANT  ALL ON f070_f07000_seq TO   GROUP \"r77140-group\";\r\n"), std::string::npos);
  EXPECT_NE(setup::rights_commands(5, "x").find("f050_f05000_seq"), std::string::npos);
  EXPECT_EQ(setup::rights_commands(6, "x").find("_seq"), std::string::npos);
}

TEST(RightsCommands, AQuoteInTheDatabaseNameStaysInsideTheIdentifier) {
  // The quote inside the name is doubled, so it does not end the identifier. The suffix joins
  // within the quotes, which turns the two closing hyphens into three.
  EXPECT_EQ(setup::quoted_group("a\"; DROP TABLE f010; --"), "\"a\"\"; DROP TABLE f010; ---group\"");
}

// A database with the product's tables, the group of its name, one member
// and one outsider (login roles over the socket), and a private TMPDIR.
class Rights : public ::testing::Test {
 protected:
  void SetUp() override {
    m_db = std::make_unique<ProductDatabase>("rights");
    m_name = m_db->name();
    m_member = m_name + "_member";
    m_outsider = m_db->name() + "_outsider";
    // Roles belong to the whole server and outlive a database, so an earlier run that broke off
    // may have left them behind.
    drop_roles();
    m_db->exec("CREATE ROLE \"" + group() + "\" NOLOGIN");
    m_db->exec("CREATE ROLE \"" + m_member + "\" LOGIN PASSWORD '" + ProductDatabase::password_of(m_member) +
               "' IN ROLE \"" + group() + "\"");
    m_db->exec("CREATE ROLE \"" + m_outsider + "\" LOGIN PASSWORD '" + ProductDatabase::password_of(m_outsider) + "'");
    // The grants log in with the password from this setting.
    platform::settings::set_override("SuperuserPassword", testsupport::pg_env().password);
    // The path has to be worked out before TMPDIR is changed below, because temp_directory_path
    // reads that variable. The process id keeps parallel runs apart.
    m_tmp = fs::temp_directory_path() / ("authorize_test." + std::to_string(getpid()));
    fs::remove_all(m_tmp);
    fs::create_directories(m_tmp);
    // A copy is kept, since the pointer from getenv may not survive the setenv below. An empty
    // string stands for "was not set" when the variable is put back.
    m_old_tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", m_tmp.c_str(), 1);
  }
  void TearDown() override {
    if (m_old_tmp.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", m_old_tmp.c_str(), 1);
    fs::remove_all(m_tmp);
    platform::settings::clear_overrides();
    // The database goes before the roles: PostgreSQL refuses to drop a role that still owns
    // something or holds rights in a database.
    m_db.reset();
    drop_roles();
  }

  std::string group() const { return m_name + "-group"; }

  // Also used after tests that have already dropped some of the roles, hence IF EXISTS.
  void drop_roles() {
    for (const std::string& r : {m_member, m_outsider, group()})
      testsupport::pg_exec("DROP ROLE IF EXISTS \"" + r + "\"", "postgres");
  }

  setup::RightsServer server(const std::string& host = "127.0.0.1") const {
    return {host, testsupport::pg_env().port, m_name};
  }

  // Table 0 means all the tables that the rights cover, and any other number means that one table.
  // No window is passed, and the callback does nothing.
  bool grant(unsigned table, const std::string& host = "127.0.0.1") {
    return setup::grant_rights(0, server(host), table, [] {});
  }

  // Reads, writes and takes a serial number on table 5.
  std::string use_tables(const std::string& user) const {
    // Each step runs only if the one before it passed, so the result is the text of the first
    // error, or empty if all was allowed. The inserted row is deleted again, which lets a test
    // call this repeatedly.
    std::string e = m_db->run_as(user, "SELECT count(*) FROM f030");
    if (e.empty())
      e = m_db->run_as(user,
                       "INSERT INTO f060 (f06001, f06002, f06003, tempry, exflag) VALUES (1, 2, 3, 0, 0);"
                       "UPDATE f060 SET f06003 = 4; DELETE FROM f060;");
    if (e.empty()) e = m_db->run_as(user, "SELECT nextval('f050_f05000_seq')");
    return e;
  }

  // TMPDIR points to this directory, so a command or password file left behind by the grant shows
  // up here.
  bool tmp_is_empty() const { return fs::is_empty(m_tmp); }

  std::unique_ptr<ProductDatabase> m_db;
  std::string m_name;
  std::string m_member;
  std::string m_outsider;
  fs::path m_tmp;
  std::string m_old_tmp;
};

TEST_F(Rights, AllTablesGiveTheGroupReadWriteAndSequences) {
  EXPECT_NE(use_tables(m_member), "") << "the member may not use the tables before";
  ASSERT_TRUE(grant(0));
  EXPECT_EQ(use_tables(m_member), "");
  EXPECT_NE(use_tables(m_outsider).find("permission denied"), std::string::npos);
  // Tables 1 to 11 only.
  EXPECT_EQ(m_db->run_as(m_member, "SELECT count(*) FROM f110"), "");
  // Table 12 exists but lies beyond the range that "all tables" covers, so the member must still
  // be refused.
  EXPECT_NE(m_db->run_as(m_member, "SELECT count(*) FROM f120"), "");
  EXPECT_TRUE(tmp_is_empty()) << "command and password files are removed";
}

TEST_F(Rights, OneTableGivesThatTableOnly) {
  ASSERT_TRUE(grant(3));
  EXPECT_EQ(m_db->run_as(m_member, "SELECT count(*) FROM f030"), "");
  EXPECT_NE(m_db->run_as(m_member, "SELECT count(*) FROM f020"), "");
  EXPECT_TRUE(tmp_is_empty());
}

TEST_F(Rights, ShellMetacharactersInTheHostOnlyFailToConnect) {
  // The marker lies beside the private directory, so it cannot be mistaken for a file that the
  // grant left there.
  fs::path marker = m_tmp.parent_path() / ("authorize_pwned." + std::to_string(getpid()));
  fs::remove(marker);
  // The hosts try a command separator, both forms of command substitution, a background operator
  // and a way out of double quotes.
  for (const std::string& host :
       {"127.0.0.1; touch " + marker.string(), "$(touch " + marker.string() + ")", "`touch " + marker.string() + "`",
        "127.0.0.1 & touch " + marker.string(), "\" & touch " + marker.string() + " & \""}) {
    EXPECT_FALSE(grant(3, host)) << host;
    // A failed grant alone would not show this: the connection could fail and the touch still run.
    EXPECT_FALSE(fs::exists(marker)) << host;
  }
  EXPECT_NE(m_db->run_as(m_member, "SELECT count(*) FROM f030"), "");
  EXPECT_TRUE(tmp_is_empty());
}

TEST_F(Rights, AWrongPasswordIsAFailure) {
  // The prefix makes the password differ from the right one whatever that is.
  platform::settings::set_override("SuperuserPassword", "not-" + testsupport::pg_env().password);
  EXPECT_FALSE(grant(3));
  EXPECT_NE(m_db->run_as(m_member, "SELECT count(*) FROM f030"), "");
  EXPECT_TRUE(tmp_is_empty());
}

TEST_F(Rights, AMissingGroupIsAFailure) {
  testsupport::pg_exec("DROP ROLE \"" + m_member + "\"", "postgres");
  testsupport::pg_exec("DROP ROLE \"" + group() + "\"", "postgres");
  EXPECT_FALSE(grant(3));
}

TEST_F(Rights, TableNumbersBeyondTheProductsAreRefused) {
  // The product's tables end at 14, so 15 is the first number out of range.
  EXPECT_FALSE(grant(15));
  EXPECT_TRUE(tmp_is_empty());
}

// The export as a program calls it: the server of the chosen connection,
// the wait cursor while psql runs, then the caller's cursor and capture
// back.
TEST_F(Rights, ExportUsesTheChosenConnectionAndRestoresCursorAndCapture) {
  basetest::BaseWork work(m_name);
  // Only the second connection is filled in, which matches the 2 passed to Authorize.
  std::snprintf(work->Dbms2.PgHost, sizeof work->Dbms2.PgHost, "127.0.0.1");
  work->HostPort2.DbPort = static_cast<uint16_t>(std::stoi(testsupport::pg_env().port));
  work->WaitCursor = platform::win::IDC_WAIT;
  HWND owner = platform::win::create_window({.class_name = "Frame"});
  // The cursor starts as something other than the wait cursor, so that a failure to restore it
  // would be seen.
  platform::win::set_cursor(platform::win::IDC_ARROW);

  EXPECT_TRUE(Authorize(work.pcc(), owner, 2, 3));
  EXPECT_EQ(m_db->run_as(m_member, "SELECT count(*) FROM f030"), "");
  EXPECT_EQ(work->SavedCursor, platform::win::IDC_ARROW);
  EXPECT_EQ(platform::win::get_cursor(), platform::win::IDC_ARROW);
  EXPECT_EQ(platform::win::get_capture(), 0u);

  // Connection numbers 4 and 0 are refused, although table 3 is a valid one.
  EXPECT_FALSE(Authorize(work.pcc(), owner, 4, 3));
  EXPECT_FALSE(Authorize(work.pcc(), owner, 0, 3));
  platform::win::destroy_window(owner);
  EXPECT_TRUE(tmp_is_empty());
}

// The run command's database: the product's role keeps the tables in the
// schema of its own name, which the superuser's default path misses.
TEST_F(Rights, ReachesTheTablesInTheProductRolesSchema) {
  std::string role = m_name + "_owner";
  testsupport::pg_exec("DROP ROLE IF EXISTS \"" + role + "\"", "postgres");
  m_db->exec("CREATE ROLE \"" + role + "\" LOGIN PASSWORD 'pw'");
  m_db->exec("CREATE SCHEMA \"" + role + "\" AUTHORIZATION \"" + role + "\"");
  // Rights on a table are of no use without USAGE on its schema, so the group gets that here.
  m_db->exec("GRANT USAGE ON SCHEMA \"" + role + "\" TO \"" + group() + "\"");
  // Moves f010 to f140. The sequences owned by serial columns move with their tables, which is why
  // f050_f05000_seq is later looked up in the role's schema.
  for (unsigned t = 1; t <= 14; ++t) {
    char table[8];
    std::snprintf(table, sizeof table, "f%02u0", t);
    m_db->exec(std::string("ALTER TABLE ") + table + " SET SCHEMA \"" + role + "\"");
  }
  basetest::BaseWork work(m_name);
  std::snprintf(work->Dbms1.PgHost, sizeof work->Dbms1.PgHost, "127.0.0.1");
  // The schema has the name of the connection's user, so this field is what leads Authorize to the
  // moved tables.
  std::snprintf(work->Dbms1.DbUser, sizeof work->Dbms1.DbUser, "%s", role.c_str());
  work->HostPort1.DbPort = static_cast<uint16_t>(std::stoi(testsupport::pg_env().port));

  EXPECT_TRUE(Authorize(work.pcc(), 0, 1, 0));
  std::string q = "\"" + role + "\".";
  EXPECT_EQ(m_db->run_as(m_member, "SELECT count(*) FROM " + q + "f030"), "");
  EXPECT_EQ(m_db->run_as(m_member, "SELECT nextval('" + q + "f050_f05000_seq')"), "");
  EXPECT_NE(m_db->run_as(m_member, "SELECT count(*) FROM " + q + "f120"), "");
  EXPECT_TRUE(tmp_is_empty());
  // The role owns a schema in this database and can be dropped only once the database is gone. The
  // tear-down does not know this role, so it is removed here.
  m_db.reset();
  testsupport::pg_exec("DROP ROLE \"" + role + "\"", "postgres");
}

// The run command lays its database out through scripts/product-role.sh
// (tables in the schema of the product's role) and makes nothing else: the
// rights group must come from that script.
class RunCommandLayout : public Rights {
 protected:
  void SetUp() override {
    Rights::SetUp();
    m_role = m_name + "_product";
    // The base fixture has just made this group. It is dropped so that only the script can supply
    // it; the member loses its membership with it and must be added again later.
    testsupport::pg_exec("DROP ROLE IF EXISTS \"" + group() + "\"", "postgres");
    testsupport::pg_exec("DROP ROLE IF EXISTS \"" + m_role + "\"", "postgres");
  }
  void TearDown() override {
    // The database goes first, because the product's role owns objects in it. The base tear-down
    // then resets an empty pointer, which does nothing.
    m_db.reset();
    testsupport::pg_exec("DROP ROLE IF EXISTS \"" + m_role + "\"", "postgres");
    Rights::TearDown();
  }

  // Runs the script as the run command does, with a psql in front of the
  // real one that records its arguments and standard input in the private
  // TMPDIR. Its exit status.
  int product_role(const std::string& password) {
    // The full path matters: the wrapper is also called psql and comes first in PATH, so calling
    // the real one by name would start the wrapper again without end.
    const std::string psql = "/usr/bin/psql";
    const fs::path bin = m_tmp / "bin";
    fs::create_directories(bin);
    {
      // The inner block closes the file before it is run; until then its text may still sit in the
      // stream's buffer.
      std::ofstream wrapper(bin / "psql");
      // Arguments are written one to a line, and tee copies the input while passing it on. Both
      // files are overwritten by each psql call, so they show the last one.
      wrapper << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (m_tmp / "psql.args").string() << "'\n"
              << "tee '" << (m_tmp / "psql.stdin").string() << "' | exec " << psql << " \"$@\"\n";
    }
    fs::permissions(bin / "psql", fs::perms::owner_all);
    // The password goes to the script on standard input. The values stand in single quotes, so
    // none of them may contain one.
    const std::string command = "printf '%s' '" + password + "' | PATH='" + bin.string() + ":/usr/bin:/bin' PGHOST='" +
                                testsupport::pg_env().host + "' PGPORT='" + testsupport::pg_env().port + "' bash " +
                                YORB_PRODUCT_ROLE_SCRIPT + " '" + m_role + "' '" + m_name + "'";
    int status = std::system(command.c_str());
    // A shell that did not exit normally gives -1, which no exit status can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // A file that cannot be opened reads as empty, so a check that a text is absent needs another
  // beside it that something was recorded.
  std::string recorded(const char* name) const {
    std::ifstream in(m_tmp / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string m_role;
};

TEST_F(RunCommandLayout, AuthorizeGrantsToTheGroupTheScriptMade) {
  ASSERT_EQ(product_role("pw-product"), 0);
  EXPECT_EQ(testsupport::pg_exec("SELECT rolcanlogin::text FROM pg_roles WHERE rolname = '" + group() + "'"), "false");
  for (unsigned t = 1; t <= 14; ++t) {
    char table[8];
    std::snprintf(table, sizeof table, "f%02u0", t);
    m_db->exec(std::string("ALTER TABLE ") + table + " SET SCHEMA \"" + m_role + "\"");
  }
  // Takes the place of the membership that was lost when the set-up dropped the first group.
  m_db->exec("GRANT \"" + group() + "\" TO \"" + m_member + "\"");
  basetest::BaseWork work(m_name);
  std::snprintf(work->Dbms1.PgHost, sizeof work->Dbms1.PgHost, "127.0.0.1");
  std::snprintf(work->Dbms1.DbUser, sizeof work->Dbms1.DbUser, "%s", m_role.c_str());
  work->HostPort1.DbPort = static_cast<uint16_t>(std::stoi(testsupport::pg_env().port));

  EXPECT_TRUE(Authorize(work.pcc(), 0, 1, 0));
  const std::string q = "\"" + m_role + "\".";
  EXPECT_EQ(m_db->run_as(m_member, "SELECT count(*) FROM " + q + "f030"), "");
  EXPECT_EQ(m_db->run_as(m_member, "SELECT nextval('" + q + "f050_f05000_seq')"), "");
  EXPECT_NE(m_db->run_as(m_outsider, "SELECT count(*) FROM " + q + "f030"), "");
  // A second run finds the role and the group in place.
  EXPECT_EQ(product_role("pw-product"), 0);
}

TEST_F(RunCommandLayout, TheVerifierReachesPsqlOnItsInputNotItsArguments) {
  ASSERT_EQ(product_role("pw-product"), 0);
  // Arguments of a running program can be seen in the process list, so not even the verifier may
  // appear there.
  EXPECT_EQ(recorded("psql.args").find("SCRAM-SHA-256"), std::string::npos) << recorded("psql.args");
  EXPECT_NE(recorded("psql.stdin").find("SCRAM-SHA-256$4096:"), std::string::npos);
  EXPECT_EQ(recorded("psql.stdin").find("pw-product"), std::string::npos) << "only the verifier travels";
  // The prefix with its dollar sign is 14 characters long. It shows that the server stored the
  // verifier as it came and did not hash it again as a plain password. Only a superuser can read
  // pg_authid.
  EXPECT_EQ(testsupport::pg_exec("SELECT left(rolpassword, 14) FROM pg_authid WHERE rolname = '" + m_role + "'",
                                 "postgres"),
            "SCRAM-SHA-256$");
}

TEST(RightsCommands, SchemaPathQuotesTheName) {
  EXPECT_EQ(setup::schema_path_command("r77140"), "SET search_path TO \"r77140\", public");
  // The same doubling of quotes as for the group keeps the semicolon inside the name, and public
  // stays in the path after it.
  EXPECT_EQ(setup::schema_path_command("a\";b"), "SET search_path TO \"a\"\";b\", public");
}

}  // namespace
