// Database rights: gives the group "<database>-group" all rights on the
// product's tables by running the PostgreSQL client psql as the superuser
// "postgres", one command file per table.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/win/types.h"
#include "shared/work_area.h"

namespace setup {

// Where psql connects: the server of one connection.
struct RightsServer {
  std::string host;      // PgHost of the connection's block
  std::string port;      // decimal; empty: the client's default
  std::string database;  // DbName of the block: the tables' database, and the group's name
  std::string schema;    // DbUser of the block: the schema of its tables (empty: the default path)
};

// Runs psql for `table_no` (1-14), or for tables 1 to 11 when it is 0, and
// waits for each run, calling `pump` meanwhile. The superuser's password
// is the setting SuperuserPassword; it reaches psql through a password
// file in a private folder, removed before returning, never through the
// command line. psql starts from an argument list, without a shell, so no
// text of the connection can become a command.
//
// True when every run succeeded. A run that cannot connect ends the
// series; a failing statement does not stop the tables behind it. A psql
// that cannot be started is reported in a box (owner `owner`).
bool grant_rights(HWND owner, const RightsServer& server, unsigned table_no, const std::function<void()>& pump);

// Authorize: grant_rights on the server of connection 1, 2 or 3 (its block
// through lpDbms1-3: PgHost, DbName and DbUser; the port of its HostPortRecord),
// with the wait cursor shown (the previous one kept in SavedCursor) and
// the mouse captured for `owner` meanwhile, the thread's messages pumped.
// False for any other connection number.
bool authorize(PCC& pcc, HWND owner, unsigned connection_no, unsigned table_no);

}  // namespace setup
