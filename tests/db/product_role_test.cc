// The run command's product role: its password reaches the server only as
// a SCRAM verifier, so even a log of every statement never shows it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/db/cluster_login.h"
#include "tests/support/pg_env.h"

namespace {

using dbtest::logs_in;
using dbtest::project_root;

// Runs the product-role script against the test cluster with full statement logging, then searches
// the server's log for the password. The role it creates is also checked for its stored verifier,
// its schema and its login, and is removed at the end.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ProductRole, PasswordNeverReachesTheServerAsText) {
  const auto& e = testsupport::pg_env();
  // Roles are shared by the whole cluster, so the process id keeps runs apart.
  std::string role = "yorb_access_" + std::to_string(getpid());
  std::string password = "Pw" + std::to_string(getpid()) + "xQz7";
  // The password goes in on standard input, not as an argument, and PGOPTIONS turns on statement
  // logging for the script's own sessions.
  std::string line = "printf '%s' '" + password + "' | PGHOST='" + e.host + "' PGPORT='" + e.port +
                     "' PGOPTIONS='-c log_statement=all' bash '" + project_root() + "/scripts/product-role.sh' " +
                     role + " r77140";
  ASSERT_EQ(std::system(line.c_str()), 0);
  ASSERT_EQ(std::system(line.c_str()), 0);  // again over an existing role
  // The prefix is 14 characters long, dollar sign included.
  EXPECT_EQ(testsupport::pg_exec("SELECT left(rolpassword, 14) FROM pg_authid WHERE rolname = '" + role + "'"),
            "SCRAM-SHA-256$");
  EXPECT_EQ(testsupport::pg_exec("SELECT nspowner::regrole::text FROM pg_namespace WHERE nspname = '" + role + "'"),
            role);
  EXPECT_TRUE(logs_in("host=127.0.0.1 port='" + e.port + "' user='" + role + "' dbname='r77140' password='" +
                      password + "'"));
  EXPECT_FALSE(logs_in("host=127.0.0.1 port='" + e.port + "' user='" + role + "' dbname='r77140' password='x'"));
  std::string log = file_text(e.root + "/sock/server.log");
  // Without this check, an empty log would let the next one pass.
  EXPECT_NE(log.find("ALTER ROLE"), std::string::npos) << "statements were not logged";
  EXPECT_EQ(log.find(password), std::string::npos);
  // The schema goes first because PostgreSQL refuses to drop a role that still owns one.
  testsupport::pg_exec("DROP SCHEMA " + role + " CASCADE");
  testsupport::pg_exec("ALTER ROLE " + role + " IN DATABASE r77140 RESET ALL");
  testsupport::pg_exec("DROP ROLE " + role);
}

}  // namespace
