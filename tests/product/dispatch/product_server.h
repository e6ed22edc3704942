// A product database on a PostgreSQL server for tests and benchmarks: a
// login role with a schema of its own name (found first through the
// default search path "$user"), and work areas set up the way a program
// sets them up, whose three connections log in as that role.
//
// No test framework here: the lock-race benchmark uses it as well.
#pragma once
#include <libpq-fe.h>
#include <sys/random.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/settings/settings.h"
#include "product/setup/data_create.h"
#include "product/setup/session_exports.h"
#include "product/setup/setup_exports.h"
#include "product/tables/dispatch/dbms_export.h"
#include "shared/record_codes.h"
#include "shared/work_area.h"

namespace productdb {

// A base operation with a bias.
constexpr int32_t biased(int32_t base, int32_t bias) { return base + bias; }

// The server: superuser "postgres" over the socket folder, its password
// from the cluster's password file (PGPASSFILE); other roles log in over the
// socket or over TCP on 127.0.0.1 with a password of their own.
struct Server {
  std::string socket_dir;
  std::string port;
};

// Runs SQL as the superuser on the product database; the first value of
// the first row ("" when none). Throws with the server's text on failure.
inline std::string superuser_exec(const Server& server, const std::string& sql) {
  std::string conninfo = "host='" + server.socket_dir + "' port='" + server.port + "' user='postgres' dbname='r77140'";
  PGconn* c = PQconnectdb(conninfo.c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    std::string error = PQerrorMessage(c);
    PQfinish(c);
    throw std::runtime_error("connect: " + error);
  }
  PGresult* r = PQexec(c, sql.c_str());
  ExecStatusType st = PQresultStatus(r);
  std::string value, error;
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
    error = PQresultErrorMessage(r);
  else if (st == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0)
    value = PQgetvalue(r, 0, 0);
  PQclear(r);
  PQfinish(c);
  if (!error.empty()) throw std::runtime_error(sql + ": " + error);
  return value;
}

// A login role "<stem>_<pid>" with a random password and a schema of the
// same name, removed with everything in it on destruction (by the process
// that made it).
class OwnRole {
 public:
  OwnRole(Server server, const std::string& stem)
      : m_server(std::move(server)), m_name(stem + "_" + std::to_string(getpid())), m_owner(getpid()) {
    unsigned char bytes[12];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) throw std::runtime_error("getrandom");
    for (unsigned char b : bytes) m_password += "0123456789abcdefghijklmnopqrstuv"[b % 32];
    drop();
    superuser_exec(m_server, "CREATE ROLE " + m_name + " LOGIN PASSWORD '" + m_password + "';");
    superuser_exec(m_server, "CREATE SCHEMA " + m_name + " AUTHORIZATION " + m_name + ";");
  }
  ~OwnRole() {
    if (getpid() != m_owner) return;
    try {
      drop();
    } catch (...) {
    }
  }
  OwnRole(const OwnRole&) = delete;
  OwnRole& operator=(const OwnRole&) = delete;

  const std::string& name() const { return m_name; }
  const std::string& password() const { return m_password; }
  const Server& server() const { return m_server; }
  // The first value of a query in the role's schema, run as the superuser.
  std::string value(const std::string& sql) const {
    return superuser_exec(m_server, "SET search_path TO " + m_name + "; " + sql);
  }

 private:
  void drop() {
    superuser_exec(m_server, "DROP SCHEMA IF EXISTS " + m_name + " CASCADE;");
    superuser_exec(m_server, "DO $$ BEGIN IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '" + m_name +
                                 "') THEN EXECUTE 'DROP OWNED BY " + m_name + "'; EXECUTE 'DROP ROLE " + m_name +
                                 "'; END IF; END $$;");
  }

  Server m_server;
  std::string m_name;
  std::string m_password;
  pid_t m_owner;
};

// The shared state as the suite's other programs leave it for a program
// that should log in as `role`: with EnvironmentSw 0, connection 1 on
// "localhost" (TCP, password) and connections 2 and 3 on the socket
// folder; with 1 the reverse (and the access log on).
inline void aim_session(const OwnRole& role, BYTE environment_sw) {
  platform::settings::set_override("DatabasePort", role.server().port);
  SetEnvironmentSw(environment_sw);
  SetLoginID(role.name().c_str());
  SetLoginPW(role.password().c_str());
  SetVuskHostName(role.server().socket_dir.c_str());
}

// A zero-filled work area after the start-up configuration and the links
// of its control blocks (its own SessionId), without drawing objects: what
// the record dispatcher needs. Connections it opened are ended with it.
class WorkArea {
 public:
  WorkArea() : m_pcc(allocate_work_area()) {
    if (!m_pcc) throw std::bad_alloc();
    ControlGet(m_pcc, 0);
    setup::link_control_blocks(*m_pcc);
  }
  ~WorkArea() {
    for (int n = 1; n <= 3; ++n)
      if (block(n)->ConnStatus == 0) DBMS(m_pcc, 0, block(n), rec::A_TERMINATE, 0, 0, 0);
    free_work_area(m_pcc);
  }
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;

  PCC* pcc() const { return m_pcc; }
  DbmsBlock* block(int n) const { return n == 1 ? m_pcc->lpDbms1 : n == 2 ? m_pcc->lpDbms2 : m_pcc->lpDbms3; }
  RecordArea& area(int n) const {
    return n == 1 ? m_pcc->RecordArea1 : n == 2 ? m_pcc->RecordArea2 : m_pcc->RecordArea3;
  }
  uint32_t session_id() const { return m_pcc->Dbms1.SessionId; }

  // One record operation on connection n.
  int32_t call(int32_t function_no, int32_t file_no, int32_t key_no = 1, int32_t extra = 0, int n = 1,
               HWND owner = 0) const {
    return DBMS(m_pcc, owner, block(n), function_no, file_no, key_no, extra);
  }
  // A caller-written statement for the operations that take one.
  int32_t call_text(const std::string& sql, int32_t function_no, int32_t file_no, int32_t key_no = 1, int32_t extra = 0,
                    int n = 1) const {
    DbmsBlock* b = block(n);
    std::snprintf(b->SqlBuffer, sizeof b->SqlBuffer, "%s", sql.c_str());
    return call(function_no, file_no, key_no, extra, n);
  }
  // A_INITIATE and B_OPEN: 0 when connected.
  int32_t connect(int n = 1) const {
    call(rec::A_INITIATE, 0, 0, 0, n);
    return call(rec::B_OPEN, 0, 0, 0, n);
  }

 private:
  PCC* m_pcc;
};

}  // namespace productdb
