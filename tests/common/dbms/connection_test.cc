// Opening and closing connections against the test cluster: session set-up,
// the two connect roads, failed opens and their boxes, reset after a lost
// backend, and the start-of-call host check.
#include <libpq-fe.h>

#include "common/dbms/check_interval.h"
#include "common/dbms/layer.h"
#include "platform/win/messages.h"
#include "tests/common/dbms/dbms_fixture.h"
#include "tests/support/scripted_boxes.h"

namespace pw = platform::win;
using dbmstest::DbmsTest;
using testsupport::ScriptedBoxes;

namespace {

// A keyword of the connection as libpq holds it ("" when unset).
std::string conn_option(pg_conn* c, const char* keyword) {
  std::string value;
  PQconninfoOption* opts = PQconninfo(c);
  for (auto* o = opts; o && o->keyword; ++o)
    if (std::strcmp(o->keyword, keyword) == 0 && o->val) value = o->val;
  PQconninfoFree(opts);
  return value;
}

HWND make_owner() { return pw::create_window({.class_name = "Frame"}); }

TEST_F(DbmsTest, OpenSetsUpTheSessionAndCloseEndsIt) {
  block->RowCount[0] = 77;
  block->RowCount[1] = 5;
  block->BatchCount[500] = 9;
  block->CursorState[3] = 2;
  ASSERT_EQ(open(), 0) << message();
  EXPECT_EQ(block->Status, 0);
  EXPECT_EQ(block->ConnStatus, 0);
  ASSERT_NE(block->PgConn, nullptr);
  EXPECT_EQ(block->BackendPid, static_cast<uint32_t>(PQbackendPID(block->PgConn)));
  EXPECT_STREQ(PQparameterStatus(block->PgConn, "client_encoding"), "SJIS");
  // The host record was filled, and the block took its host and port.
  EXPECT_STREQ(host_port.HostAlias, testsupport::pg_env().host.c_str());
  EXPECT_STREQ(block->PgPort, testsupport::pg_env().port.c_str());
  EXPECT_EQ(block->RowCount[0], 77u);
  EXPECT_EQ(block->RowCount[1], 0u);
  EXPECT_EQ(block->BatchCount[500], 0u);
  EXPECT_EQ(block->CursorState[3], 2);

  EXPECT_EQ(DBMS_CLOSE(0, "c", msg.data(), block.get(), 1, 0, 0), 0);
  EXPECT_EQ(block->PgConn, nullptr);
  EXPECT_EQ(block->ConnStatus, 1);
  // A close without a connection only sets the two members.
  block->Status = 9;
  EXPECT_EQ(DBMS_CLOSE(0, "c", msg.data(), block.get(), 1, 0, 0), 0);
  EXPECT_EQ(block->Status, 0);
}

TEST_F(DbmsTest, TerminateReturnsOneWithStatusZero) {
  ASSERT_EQ(open(), 0);
  EXPECT_EQ(DBMS_TERMINATE(0, "c", msg.data(), block.get(), 42, 0, 0), 1);
  EXPECT_EQ(block->Status, 0);
  EXPECT_EQ(block->ConnStatus, 1);
}

TEST_F(DbmsTest, OtherSessionsSeesASecondConnectionOfTheDatabase) {
  ASSERT_EQ(open(), 0);
  auto second = dbmstest::make_block(testsupport::pg_env().host);
  ASSERT_EQ(open(second.get()), 0);
  EXPECT_EQ(second->OtherSessions, 1);
  EXPECT_NE(second->BackendPid, block->BackendPid);
}

// The database name reaches the activity query as a literal, not as SQL.
TEST_F(DbmsTest, DatabaseNameWithAQuoteIsQuotedInTheSessionQuery) {
  const std::string db = dbmstest::tagged(" o'quote");
  testsupport::pg_exec("DROP DATABASE IF EXISTS \"" + db + "\"", "postgres");
  testsupport::pg_exec("CREATE DATABASE \"" + db + "\"", "postgres");
  auto b = dbmstest::make_block(testsupport::pg_env().host, "postgres", "", db);
  b->ShowMessage = 1;
  {
    ScriptedBoxes boxes;  // any box would end the test
    ASSERT_EQ(open(b.get()), 0) << message();
    auto holder = dbmstest::make_block(testsupport::pg_env().host, "postgres", "", db);
    ASSERT_EQ(open(holder.get()), 0) << message();
    EXPECT_EQ(holder->OtherSessions, 1);
  }
  DBMS_CLOSE(0, "c", msg.data(), b.get(), 1, 0, 0);
  testsupport::pg_exec("DROP DATABASE \"" + db + "\"", "postgres");
}

TEST_F(DbmsTest, ServiceHostsAndLocalhostConnectWithKeepAlive) {
  // The socket folder holds the alias prefix: the keyword road.
  platform::settings::set_override("ServiceAliasPrefix", "yorb");
  platform::settings::set_override("ServiceTargetHost", "yorb00.invalid");
  ASSERT_NE(testsupport::pg_env().host.find("yorb"), std::string::npos);
  ASSERT_EQ(open(), 0) << message();
  EXPECT_EQ(conn_option(block->PgConn, "keepalives"), "1");
  EXPECT_EQ(conn_option(block->PgConn, "keepalives_idle"), "180");

  // A numeric address without any of the words: the login parameters.
  auto tcp = dbmstest::make_block("127.0.0.1", "postgres", testsupport::pg_env().password);
  ASSERT_EQ(open(tcp.get()), 0) << message();
  EXPECT_EQ(conn_option(tcp->PgConn, "keepalives"), "");
}

TEST_F(DbmsTest, ConnectRoadComparesLocalhostAsAWholeName) {
  platform::settings::set_override("KeepAliveHostWord", "vusk");
  struct Case {
    const char* host;
    bool keepalive;
  } cases[] = {{"localhost", true},          {"LocalHost", true},     {"mylocalhost", false},
               {"localhost.example", false}, {"db.vusk.example", true}, {"192.168.1.5", false}};
  for (const auto& c : cases) EXPECT_EQ(dbms::uses_keepalive_road(c.host), c.keepalive) << c.host;
}

TEST_F(DbmsTest, PasswordWithBlankAndQuoteReachesTheServer) {
  const std::string password = "p w'd\\x";
  const std::string role = dbmstest::tagged("_quoted_pw");
  testsupport::pg_exec("DROP ROLE IF EXISTS " + role);
  testsupport::pg_exec("CREATE ROLE " + role + " LOGIN PASSWORD 'p w''d\\x'");
  auto b = dbmstest::make_block("localhost", role, password);
  ASSERT_EQ(open(b.get()), 0) << message();
  EXPECT_EQ(conn_option(b->PgConn, "keepalives"), "1");
  EXPECT_EQ(dbms::quote_conn_value("a'b\\c d"), "'a\\'b\\\\c d'");
}

TEST_F(DbmsTest, WrongPasswordShowsTheIdBoxOnlyWithAnOwner) {
  auto b = dbmstest::make_block("127.0.0.1", "postgres", "not-the-password");
  b->ShowMessage = 1;
  {
    ScriptedBoxes boxes;  // no owner: nothing shown even with ShowMessage 1
    EXPECT_EQ(open(b.get()), 1);
    EXPECT_EQ(b->ConnStatus, 1);
    EXPECT_EQ(b->PgConn, nullptr);
    EXPECT_NE(message().find("password authentication failed"), std::string::npos);
  }
  b->ShowMessage = 0;
  ScriptedBoxes boxes({pw::IDOK});
  HWND owner = make_owner();
  EXPECT_EQ(open(b.get(), owner), 1);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "ＩＤもしくは、パスワードが違います。");
  EXPECT_EQ(boxes.shown()[0].caption, "Yorb32.dll");
  EXPECT_EQ(boxes.shown()[0].owner, owner);
}

TEST_F(DbmsTest, StoppedServerShowsTheBlockedBoxOnlyWithMessagesOn) {
  // Nothing listens on the port of a cluster that is not running.
  platform::settings::set_override("DatabasePort", "1");
  auto b = dbmstest::make_block("127.0.0.1", "postgres", "x");
  b->ShowMessage = 1;
  {
    ScriptedBoxes boxes({pw::IDOK});
    EXPECT_EQ(open(b.get(), make_owner()), 1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "サーバーに接続できません。\n通信がブロックされていませんか？");
  }
  b->ShowMessage = 0;
  ScriptedBoxes quiet;
  EXPECT_EQ(open(b.get(), make_owner()), 1);
  EXPECT_TRUE(quiet.shown().empty());
  EXPECT_NE(message().find("Is the server running"), std::string::npos) << "the text is still composed";
}

TEST_F(DbmsTest, OtherConnectErrorsShowOnlyForFileNoZeroWithOwnerAndShowMessage) {
  auto b = dbmstest::make_block(testsupport::pg_env().host, "postgres", "", "dbms_no_such_database");
  b->ShowMessage = 1;
  HWND owner = make_owner();
  {
    ScriptedBoxes boxes;
    EXPECT_EQ(open(b.get(), owner, 3), 1);  // FileNo 3: no box
    EXPECT_EQ(open(b.get(), 0, 0), 1);      // no owner: no box
  }
  ScriptedBoxes boxes({pw::IDOK});
  EXPECT_EQ(open(b.get(), owner, 0), 1);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "接続エラー");
  EXPECT_EQ(boxes.shown()[0].caption, "DbConnect()");
}

TEST_F(DbmsTest, ResetReconnectsAfterTheBackendWasTerminated) {
  ASSERT_EQ(open(), 0);
  uint32_t old_pid = block->BackendPid;
  testsupport::pg_exec("SELECT pg_terminate_backend(" + std::to_string(old_pid) + ", 10000)");
  // The statement on the dead connection fails with a status.
  EXPECT_EQ(call(DBMS_ANY_QUERY_COMMAND, "SET search_path TO public"), 95);  // B_SESSION_NO_LONGER_VALID
  block->Status = 0;
  EXPECT_EQ(DBMS_RESET(0, "c", msg.data(), block.get(), 26, 0, 0), 0);
  EXPECT_EQ(block->ConnStatus, 0);
  EXPECT_NE(block->BackendPid, old_pid);
  EXPECT_STREQ(PQparameterStatus(block->PgConn, "client_encoding"), "SJIS");
  EXPECT_EQ(call(DBMS_GET_EQUAL, "SELECT 1 AS one"), 0);
  // Without a connection there is nothing to reset.
  DBMS_CLOSE(0, "c", msg.data(), block.get(), 1, 0, 0);
  EXPECT_EQ(DBMS_RESET(0, "c", msg.data(), block.get(), 26, 0, 0), 3);
}

TEST_F(DbmsTest, HostCheckSkipsAnOpenLocalhostConnection) {
  env->at(2024, 5, 1, 10, 0, 0);
  auto b = dbmstest::make_block("LOCALHOST", "postgres", testsupport::pg_env().password);
  b->PgConn = nullptr;
  // Closed connection: the interval has passed, so the name is looked up.
  dbms::Call c{0, "c", msg.data(), b.get(), 0, 0, 0};
  dbms::check_host(c);
  ASSERT_EQ(env->lookups.size(), 1u);
  EXPECT_EQ(env->lookups[0], "LOCALHOST");
  // Open connection to localhost (any case): no look-up.
  ASSERT_EQ(open(b.get()), 0) << message();
  env->lookups.clear();
  env->at(2024, 5, 1, 10, 0, 5);
  dbms::check_host(c);
  EXPECT_TRUE(env->lookups.empty());
  // Any other host is looked up when the interval has passed ...
  std::snprintf(b->PgHost, sizeof b->PgHost, "localhost.example");
  env->lookup_answers = {0};
  env->at(2024, 5, 1, 10, 0, 10);
  dbms::check_host(c);
  EXPECT_EQ(env->lookups.size(), 1u);
  // ... and not within it.
  DBMS_INTERVAL_SET(0, 0, 0, 600);
  env->at(2024, 5, 1, 10, 5, 0);
  dbms::check_host(c);
  EXPECT_EQ(env->lookups.size(), 1u);
  DBMS_INTERVAL_SET(0, 0, 0, 0);
  std::snprintf(b->PgHost, sizeof b->PgHost, "localhost");
}

TEST_F(DbmsTest, FailedConnectionCallIsAFailedOpen) {
  dbms::pq::inject_fault(dbms::pq::Call::Connect, 1);
  EXPECT_EQ(open(), 1);
  EXPECT_EQ(block->ConnStatus, 1);
  EXPECT_EQ(open(), 0);
}

}  // namespace
