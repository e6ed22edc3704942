// Helpers of the cluster tests: the project's folder and a login attempt.
#pragma once
#include <libpq-fe.h>

#include <string>

namespace dbtest {

// The project's folder (given by the build: __FILE__ may be relative).
inline std::string project_root() { return YORB_SOURCE_DIR; }

// True when a login with this keyword string gets in.
inline bool logs_in(const std::string& conninfo) {
  PGconn* c = PQconnectdb(conninfo.c_str());
  bool ok = PQstatus(c) == CONNECTION_OK;
  PQfinish(c);
  return ok;
}

}  // namespace dbtest
