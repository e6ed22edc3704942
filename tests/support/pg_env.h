// The throwaway cluster that the `pg` test fixture starts: its socket
// folder, port, superuser and password, read from YORB_TEST_PG_ENV. A test
// process also gets PGPASSFILE (when unset) pointing at the cluster's
// password file, so that logins naming no password find the superuser's.
#pragma once
#include <string>

namespace testsupport {

struct PgEnv {
  std::string host;  // socket folder
  std::string port;
  std::string user;
  std::string database;
  std::string password;
  std::string root;  // the cluster's folder
};

// Fails the calling test (never skips) when the fixture left no cluster.
const PgEnv& pg_env();

// A libpq keyword string for the given database (default "r77140"): the
// superuser over the socket, with its password. The cluster asks every
// login for a password; a role a test makes needs one of its own.
std::string pg_conninfo(const std::string& database = "r77140");

// The same for another role, logging in with `password`.
std::string pg_conninfo_as(const std::string& user, const std::string& password,
                           const std::string& database = "r77140");

// Runs SQL as the superuser through libpq; returns the first value of the
// first row ("" when none) and fails the test on an error.
std::string pg_exec(const std::string& sql, const std::string& database = "r77140");

}  // namespace testsupport
