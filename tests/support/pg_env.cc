#include "tests/support/pg_env.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "tests/support/env_file.h"

namespace testsupport {

namespace {

// The cluster asks every login for a password. Libraries under test log in
// as the superuser naming none; libpq finds it in the cluster's password
// file (the fixture's copy beside its env file), set up before any test.
const bool kPasswordFile = [] {
  const char* path = std::getenv("YORB_TEST_PG_ENV");
  if (!path || !*path || std::getenv("PGPASSFILE")) return false;
  std::string copy = std::string(path) + ".pgpass";
  if (std::ifstream(copy).good()) return setenv("PGPASSFILE", copy.c_str(), 1) == 0;
  std::string own = read_env_file(path)["PGPASSFILE"];
  return !own.empty() && setenv("PGPASSFILE", own.c_str(), 1) == 0;
}();

}  // namespace

const PgEnv& pg_env() {
  static PgEnv env = [] {
    PgEnv e;
    auto kv = read_env_file(std::getenv("YORB_TEST_PG_ENV"));
    e.host = kv["PGHOST"];
    e.port = kv["PGPORT"];
    e.user = kv["PGUSER"];
    e.database = kv["PGDATABASE"];
    e.password = kv["YORB_PG_PASSWORD"];
    e.root = kv["YORB_PG_ROOT"];
    return e;
  }();
  if (env.port.empty())
    ADD_FAILURE() << "no PostgreSQL test cluster: YORB_TEST_PG_ENV is unset or its file is missing";
  return env;
}

namespace {

// A keyword value between single quotes, quotes and backslashes escaped.
std::string quoted(const std::string& value) {
  std::string out = "'";
  for (char c : value) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

}  // namespace

std::string pg_conninfo(const std::string& database) {
  const auto& e = pg_env();
  return pg_conninfo_as(e.user, e.password, database);
}

std::string pg_conninfo_as(const std::string& user, const std::string& password, const std::string& database) {
  const auto& e = pg_env();
  return "host=" + quoted(e.host) + " port=" + quoted(e.port) + " user=" + quoted(user) +
         " password=" + quoted(password) + " dbname=" + quoted(database);
}

std::string pg_exec(const std::string& sql, const std::string& database) {
  PGconn* c = PQconnectdb(pg_conninfo(database).c_str());
  std::string value;
  if (PQstatus(c) != CONNECTION_OK) {
    ADD_FAILURE() << "connect: " << PQerrorMessage(c);
  } else {
    PGresult* r = PQexec(c, sql.c_str());
    auto st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
      ADD_FAILURE() << sql << ": " << PQresultErrorMessage(r);
    else if (st == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0)
      value = PQgetvalue(r, 0, 0);
    PQclear(r);
  }
  PQfinish(c);
  return value;
}

}  // namespace testsupport
