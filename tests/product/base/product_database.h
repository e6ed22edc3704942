// Test support: a database of its own on the throwaway cluster, EUC_JP like
// the product's, holding the product's fourteen tables created by the
// superuser, dropped again at the end.
#pragma once
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "product/tables/table_catalogue.h"
#include "tests/support/pg_env.h"

namespace basetest {

class ProductDatabase {
 public:
  explicit ProductDatabase(const std::string& tag) : m_name("r77140_" + tag + "_" + std::to_string(getpid())) {
    drop();
    testsupport::pg_exec(
        "CREATE DATABASE \"" + m_name + "\" ENCODING 'EUC_JP' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0",
        "postgres");
    auto block = std::make_unique<DbmsBlock>();
    tables::table_name_set(*block);
    for (unsigned t = 1; t <= 14; ++t)
      for (const std::string& sql : tables::create_statements(*block, t)) exec(sql);
  }
  ~ProductDatabase() { drop(); }
  ProductDatabase(const ProductDatabase&) = delete;
  ProductDatabase& operator=(const ProductDatabase&) = delete;

  const std::string& name() const { return m_name; }

  // Runs SQL as the superuser in this database; the first value or "".
  std::string exec(const std::string& sql) const { return testsupport::pg_exec(sql, m_name); }

  // The password a login role of these tests gets: its own name.
  static std::string password_of(const std::string& user) { return "pw-" + user; }

  // Connects as `user` over the socket with password_of(user); "" or the
  // server's error.
  std::string run_as(const std::string& user, const std::string& sql) const {
    PGconn* c = PQconnectdb(testsupport::pg_conninfo_as(user, password_of(user), m_name).c_str());
    std::string error;
    if (PQstatus(c) != CONNECTION_OK) {
      error = PQerrorMessage(c);
    } else {
      PGresult* r = PQexec(c, sql.c_str());
      if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
        error = PQresultErrorMessage(r);
      PQclear(r);
    }
    PQfinish(c);
    return error;
  }

 private:
  void drop() const { testsupport::pg_exec("DROP DATABASE IF EXISTS \"" + m_name + "\" WITH (FORCE)", "postgres"); }

  std::string m_name;
};

}  // namespace basetest
