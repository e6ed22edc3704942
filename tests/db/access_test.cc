// Who may log in to the suite's clusters: only with a password, whichever
// local account asks and however it connects; the password file is the
// owner's alone; only the tests' throwaway clusters run without fsync.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>

#include "tests/db/cluster_login.h"
#include "tests/support/env_file.h"
#include "tests/support/other_account.h"
#include "tests/support/pg_env.h"

namespace {

using dbtest::logs_in;
using dbtest::project_root;

std::string without_password(const std::string& host) {
  const auto& e = testsupport::pg_env();
  return "host='" + host + "' port='" + e.port + "' user='postgres' dbname='r77140' passfile='/nonexistent'";
}

TEST(ClusterAccess, AnotherLocalAccountIsRefusedWithoutThePassword) {
  const auto& e = testsupport::pg_env();
  for (const std::string& host : {e.host, std::string("127.0.0.1")}) {
    EXPECT_EQ(testsupport::run_as_other([&] { return logs_in(without_password(host)) ? 1 : 0; }), 0) << host;
    EXPECT_FALSE(logs_in(without_password(host))) << host;
    EXPECT_FALSE(logs_in(without_password(host) + " password='wrong'")) << host;
  }
  EXPECT_TRUE(logs_in(testsupport::pg_conninfo()));
}

TEST(ClusterAccess, ThrowawayTestClusterRunsWithoutFsync) {
  EXPECT_EQ(testsupport::pg_exec("SHOW fsync"), "off");
}

mode_t mode_of(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 07777;
}

// The run command's kind of cluster: fsync on, the password kept owner-only
// beside it, and read from there on a restart.
TEST(ClusterAccess, RunCommandClusterKeepsFsyncAndItsPasswordPrivate) {
  char dir[] = "/tmp/yorb-access.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string root = dir, script = "bash '" + project_root() + "/scripts/pg-cluster.sh' ";
  // Stopped and removed however the test ends.
  struct Destroy {
    std::string line;
    ~Destroy() { EXPECT_EQ(std::system(line.c_str()), 0); }
  } destroy{script + "destroy '" + root + "'"};
  ASSERT_EQ(std::system((script + "start '" + root + "' >/dev/null").c_str()), 0);
  auto env = testsupport::read_env_file((root + "/env").c_str());
  EXPECT_EQ(mode_of(root + "/env"), 0600u);
  EXPECT_EQ(mode_of(root + "/pgpass"), 0600u);
  EXPECT_EQ(env["PGPASSFILE"], root + "/pgpass");
  std::string conninfo = "host='" + env["PGHOST"] + "' port='" + env["PGPORT"] + "' user='postgres' dbname='r77140'";
  EXPECT_FALSE(logs_in(conninfo + " passfile='/nonexistent'"));
  EXPECT_EQ(testsupport::run_as_other([&] { return logs_in(conninfo + " passfile='/nonexistent'") ? 1 : 0; }), 0);
  PGconn* c = PQconnectdb((conninfo + " passfile='" + root + "/pgpass'").c_str());
  EXPECT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
  PGresult* r = PQexec(c, "SHOW fsync");
  EXPECT_EQ(std::string(PQntuples(r) == 1 ? PQgetvalue(r, 0, 0) : ""), "on");
  PQclear(r);
  PQfinish(c);
  // Stopped and started again, it keeps the same password.
  ASSERT_EQ(std::system((script + "stop '" + root + "'").c_str()), 0);
  ASSERT_EQ(std::system((script + "start '" + root + "' >/dev/null").c_str()), 0);
  EXPECT_EQ(testsupport::read_env_file((root + "/env").c_str())["YORB_PG_PASSWORD"], env["YORB_PG_PASSWORD"]);
  conninfo = "host='" + env["PGHOST"] + "' port='" + testsupport::read_env_file((root + "/env").c_str())["PGPORT"] +
             "' user='postgres' dbname='r77140' password='" + env["YORB_PG_PASSWORD"] + "'";
  EXPECT_TRUE(logs_in(conninfo));
}

}  // namespace
