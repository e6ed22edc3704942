#include "tests/support/pg_env.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "tests/support/env_file.h"

namespace testsupport {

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

std::string pg_conninfo(const std::string& database) {
  const auto& e = pg_env();
  return "host='" + e.host + "' port='" + e.port + "' user='" + e.user + "' dbname='" + database + "'";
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
