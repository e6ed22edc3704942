// Test support for the table code: a connection block with its record area,
// stored-text helpers, RowText built from libpq results, and a schema of
// the real server owned by a role of its own.
#pragma once
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/util/text/stored_text.h"
#include "product/tables/connection.h"
#include "product/tables/sjis.h"
#include "product/tables/table_catalogue.h"
#include "tests/support/pg_env.h"

namespace tablestest {

// A zeroed block with its catalogue written, and a zeroed record area.
struct Work {
  std::unique_ptr<DbmsBlock> block = std::make_unique<DbmsBlock>();
  std::unique_ptr<RecordArea> area = std::make_unique<RecordArea>();

  Work() { tables::table_name_set(*block); }
  tables::Connection connection() { return {block.get(), area.get()}; }
  std::string sql() const { return block->SqlBuffer; }
};

// Copies a text into a fixed field (NUL-terminated).
template <size_t N>
void set_text(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  std::memcpy(field, text, strnlen(text, N - 1));
}

// The scrambled form of a plain text.
inline std::string scramble(const std::string& plain) {
  std::vector<char> out(plain.size() + 1);
  Codeing(plain.c_str(), out.data());
  return std::string(out.data(), plain.size());
}

// `count` full-width blanks.
inline std::string wide_blanks(size_t count) {
  std::string s;
  for (size_t i = 0; i < count; ++i) s += "\x81\x40";
  return s;
}

// Walks a statement by characters and returns its literals; a literal is
// closed by a single-byte quote that is not doubled.
inline std::vector<std::string> literals(const std::string& sql, bool* closed) {
  std::vector<std::string> out;
  bool inside = false;
  std::string cur;
  for (size_t i = 0; i < sql.size(); ++i) {
    char c = sql[i];
    if (inside && tables::is_lead_byte(c) && i + 1 < sql.size()) {
      cur += c;
      cur += sql[++i];
    } else if (c == '\'') {
      if (inside && i + 1 < sql.size() && sql[i + 1] == '\'') {
        cur += c;
        ++i;
      } else if (inside) {
        out.push_back(cur);
        cur.clear();
        inside = false;
      } else {
        inside = true;
      }
    } else if (inside) {
      cur += c;
    }
  }
  *closed = !inside;
  return out;
}

// One RowText: "name=value" strings (the value alone for a column whose
// name contains "convert") and an empty string.
inline void put_row_text(DbmsBlock& block, const std::vector<std::pair<std::string, std::string>>& row) {
  std::memset(block.SqlBuffer, 0, sizeof block.SqlBuffer);
  char* p = block.SqlBuffer;
  for (const auto& [name, value] : row) {
    std::string entry = name.find("convert") != std::string::npos ? value : name + "=" + value;
    std::memcpy(p, entry.c_str(), entry.size() + 1);
    p += entry.size() + 1;
  }
}

inline void put_row_text(DbmsBlock& block, PGresult* result, int row) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 0; i < PQnfields(result); ++i) entries.emplace_back(PQfname(result, i), PQgetvalue(result, row, i));
  put_row_text(block, entries);
}

// A libpq connection (client encoding SJIS) into a schema of its own in the
// product database, owned by a login role that is no superuser: the role
// creates the tables and so owns them.
class OwnedSchema {
 public:
  static constexpr const char* kRole = "r77140_tables_test";
  static constexpr const char* kPassword = "pw-r77140_tables_test";

  OwnedSchema() : m_schema("tables_" + std::to_string(getpid())) {
    // Made once by whichever test process comes first (they run side by
    // side), with the password they all log in with.
    superuser_exec("DO $$ BEGIN CREATE ROLE " + std::string(kRole) + " LOGIN NOSUPERUSER PASSWORD '" + kPassword +
                   "'; EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$;");
    superuser_exec("DROP SCHEMA IF EXISTS " + m_schema + " CASCADE;");
    superuser_exec("CREATE SCHEMA " + m_schema + " AUTHORIZATION " + kRole + ";");
    std::string conninfo = testsupport::pg_conninfo_as(kRole, kPassword) + " options='-c search_path=" + m_schema +
                           "' client_encoding='SJIS'";
    m_conn = PQconnectdb(conninfo.c_str());
    if (PQstatus(m_conn) != CONNECTION_OK) ADD_FAILURE() << "connect: " << PQerrorMessage(m_conn);
  }
  ~OwnedSchema() {
    PQfinish(m_conn);
    superuser_exec("DROP SCHEMA IF EXISTS " + m_schema + " CASCADE;");
  }
  OwnedSchema(const OwnedSchema&) = delete;
  OwnedSchema& operator=(const OwnedSchema&) = delete;

  PGconn* conn() const { return m_conn; }
  // The connection was finished by someone else.
  void forget_connection() { m_conn = nullptr; }
  const std::string& schema() const { return m_schema; }

  // Runs a command; returns "" or the server's error text.
  std::string command(const std::string& sql) const {
    PGresult* r = PQexec(m_conn, sql.c_str());
    std::string error;
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) error = PQresultErrorMessage(r);
    PQclear(r);
    return error;
  }

  // Runs a query; the caller clears the result.
  PGresult* query(const std::string& sql) const {
    PGresult* r = PQexec(m_conn, sql.c_str());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) ADD_FAILURE() << sql << ": " << PQresultErrorMessage(r);
    return r;
  }

  // The first value of a query, "" when there is no row.
  std::string value(const std::string& sql) const {
    PGresult* r = query(sql);
    std::string v = PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return v;
  }

 private:
  static void superuser_exec(const std::string& sql) { testsupport::pg_exec(sql); }

  std::string m_schema;
  PGconn* m_conn = nullptr;
};

}  // namespace tablestest
