// Runs psql with a command file per table: argument list, no shell, the
// password in a private password file, the result of every run looked at.
#include "product/setup/authorize.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "common/util/message_box.h"
#include "platform/proc/spawn.h"
#include "platform/settings/settings.h"
#include "platform/win/focus.h"
#include "platform/win/message_queue.h"
#include "platform/win/system_metrics.h"
#include "product/setup/private_folder.h"
#include "product/setup/rights_commands.h"
#include "shared/sql_text.h"

namespace setup {
namespace {

// psql's exit code when it could not connect.
constexpr DWORD kPsqlConnectFailed = 2;
// Handed to libpq as connect_timeout, so an unreachable server ends a run with the connect-failure
// code instead of holding the caller indefinitely.
constexpr int kConnectTimeoutSeconds = 10;

// A field of a password file: colon and backslash escaped.
std::string passfile_field(std::string_view value) {
  std::string out;
  for (char c : value) {
    // libpq splits a password file line at unescaped colons, so a password a:b has to be written
    // as a\:b to stay one field.
    if (c == ':' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::vector<std::string> psql_arguments(const RightsServer& server, const std::string& command_file,
                                        const std::optional<std::string>& passfile) {
  // psql accepts a whole connection string as its dbname. Each value is quoted through
  // conninfo_value, so that a blank or quote in a database name cannot begin another keyword.
  std::string conninfo = "dbname=" + sqltext::conninfo_value(server.database) +
                         " connect_timeout=" + sqltext::conninfo_value(std::to_string(kConnectTimeoutSeconds));
  if (passfile) conninfo += " passfile=" + sqltext::conninfo_value(*passfile);
  // Nobody can answer a prompt here, so --no-password turns a missing password into a failed run.
  // ON_ERROR_STOP gives a failed statement in the command file a nonzero exit code, which
  // grant_rights relies on.
  std::vector<std::string> argv = {"psql",
                                   "--no-psqlrc",
                                   "--quiet",
                                   "--no-password",
                                   "--set=ON_ERROR_STOP=1",
                                   "--host=" + server.host,
                                   "--username=postgres",
                                   "--dbname=" + conninfo};
  if (!server.port.empty()) argv.push_back("--port=" + server.port);
  // The names in the command file are Shift-JIS.
  argv.push_back("--command=SET client_encoding TO 'SJIS'");
  // psql logs in as the superuser, whose default path misses the schema
  // the product's own role keeps its tables in.
  if (!server.schema.empty()) argv.push_back("--command=" + schema_path_command(server.schema));
  // psql carries out --command and --file in the order given, within one session, so the file must
  // come last for the encoding and schema path to apply to it.
  argv.push_back("--file=" + command_file);
  return argv;
}

void report_start_failure(HWND owner, int error) {
  char text[64];
  std::snprintf(text, sizeof text, "CreateProcess() Fault\nGetLastError=%d",
                static_cast<int>(platform::proc::platform_error(error)));
  OkMessageBox(owner, "Yorb32.DLL [YorbExecute()]", text);
}

template <std::size_t N>
std::string field_text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// The database port the connection's open looked up; before any open, the
// block's own port text.
std::string port_text(const HostPortRecord& host_port, const DbmsBlock& block) {
  if (host_port.DbPort != 0) return std::to_string(host_port.DbPort);
  std::string port = field_text(block.PgPort);
  // Text such as "54a2" gives an empty port, and psql_arguments then leaves --port out.
  if (port.empty() || port.find_first_not_of("0123456789") != std::string::npos) return {};
  return port;
}

bool valid_name(std::string_view database) {
  if (database.empty()) return false;
  for (char c : database)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

bool grant_rights(HWND owner, const RightsServer& server, unsigned table_no, const std::function<void()>& pump) {
  if (table_no > 14 || !valid_name(server.database)) return false;
  auto folder = PrivateFolder::create("r77140-rights");
  if (!folder) return false;

  std::optional<std::string> passfile;
  if (auto password = platform::settings::get("SuperuserPassword")) {
    // The fields are host, port, database, user and password; the wildcards let one line serve
    // whichever server the run connects to.
    passfile = folder->write("pgpass", "*:*:*:postgres:" + passfile_field(*password) + "\n");
    if (!passfile) return false;
  }

  unsigned first = table_no == 0 ? 1 : table_no;
  // Tables 12 to 14 are reached only by their own number, not by 0.
  unsigned last = table_no == 0 ? 11 : table_no;
  bool all_done = true;
  for (unsigned t = first; t <= last; ++t) {
    std::string name = "cmd" + std::to_string(t);
    auto command_file = folder->write(name, rights_commands(t, server.database));
    if (!command_file) return false;
    int error = 0;
    auto psql = platform::proc::Process::start(psql_arguments(server, *command_file, passfile), &error);
    if (!psql) {
      report_start_failure(owner, error);
      return false;
    }
    DWORD code = pump ? psql->wait_pumping(pump) : psql->wait();
    // The remaining tables would go to the same server, so they are not tried.
    if (code == kPsqlConnectFailed) return false;
    // If table 3 exits with 3, tables 4 to 11 still run, but the result is false.
    if (code != 0) all_done = false;
  }
  return all_done;
}

bool authorize(PCC& pcc, HWND owner, unsigned connection_no, unsigned table_no) {
  DbmsBlock* blocks[] = {pcc.lpDbms1, pcc.lpDbms2, pcc.lpDbms3};
  const HostPortRecord* host_ports[] = {&pcc.HostPort1, &pcc.HostPort2, &pcc.HostPort3};
  // The range test comes first because it guards the array index; a null block pointer is refused
  // as well.
  if (connection_no < 1 || connection_no > 3 || !blocks[connection_no - 1]) return false;
  const DbmsBlock& block = *blocks[connection_no - 1];
  // These are copies, so a message handled during the wait cannot change the server between runs.
  // DbUser serves as the schema only; the login stays postgres.
  RightsServer server{field_text(block.PgHost), port_text(*host_ports[connection_no - 1], block),
                      field_text(block.DbName), field_text(block.DbUser)};

  if (owner) platform::win::set_capture(owner);
  pcc.SavedCursor = platform::win::set_cursor(pcc.WaitCursor);
  bool granted = grant_rights(owner, server, table_no, [] { platform::win::pump_messages(); });
  // grant_rights reports failure by its return value, so cursor and capture are restored here for
  // failed runs too.
  platform::win::set_cursor(pcc.SavedCursor);
  if (owner) platform::win::release_capture();
  return granted;
}

}  // namespace setup
