// Access-log rows.
#include "product/setup/access_log.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/dbms/dbms_exports.h"
#include "common/util/date/today.h"
#include "common/util/text/trim_cut.h"
#include "product/setup/session_state.h"
#include "product/tables/rec_to_row.h"
#include "product/tables/table_catalogue.h"
#include "shared/record_codes.h"

namespace setup {
namespace {

constexpr unsigned kLogFile = 7;

// A text of a fixed field of the work area or the shared state, which need
// not be terminated.
template <std::size_t N>
std::string field_text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// Exactly the column's width: cut without splitting a character, or padded
// with blanks.
template <std::size_t N>
void put_column(char (&column)[N], HWND owner, const char* caption, const std::string& text) {
  CharaCut(owner, caption, text.c_str(), static_cast<WORD>(N - 1), column);
}

// The log's own block and record area, zero-filled.
struct LogConnection {
  DbmsBlock block;
  RecordArea area;
};

struct FreeLog {
  void operator()(LogConnection* log) const { std::free(log); }
};

// Connection 1's value through its parameter list, else its own member.
std::string parameter(const DbmsBlock& block, int index, const char (&member)[kDbmsTextSize]) {
  if (const char* p = block.ConnParam[index]) return std::string(p, strnlen(p, kDbmsTextSize));
  return field_text(member);
}

void copy_parameters(const PCC& pcc, DbmsBlock& log) {
  const DbmsBlock& first = pcc.Dbms1;
  // An open rewrites PgHost with the host the name resolved to; the name
  // as configured stays in the connection's host and port record, and the
  // log's own open resolves it the same way.
  std::string host = field_text(pcc.HostPort1.HostAlias);
  if (host.empty()) host = parameter(first, kParamHost, first.PgHost);
  copy_bounded(log.PgHost, kDbmsTextSize, host.c_str());
  copy_bounded(log.PgPort, kDbmsTextSize, parameter(first, kParamPort, first.PgPort).c_str());
  copy_bounded(log.DbName, kDbmsTextSize, parameter(first, kParamDbName, first.DbName).c_str());
  copy_bounded(log.DbUser, kDbmsTextSize, parameter(first, kParamUser, first.DbUser).c_str());
  copy_bounded(log.DbPassword, kDbmsTextSize, parameter(first, kParamPassword, first.DbPassword).c_str());
  log.ConnParam[kParamHost] = log.PgHost;
  log.ConnParam[kParamPort] = log.PgPort;
  log.ConnParam[kParamDbName] = log.DbName;
  log.ConnParam[kParamUser] = log.DbUser;
  log.ConnParam[kParamPassword] = log.DbPassword;
  log.ConnStatus = 1;
  log.ShowMessage = first.ShowMessage;
  log.SessionId = first.SessionId;
  tables::table_name_set(log);
}

void insert_row(PCC& pcc, HWND owner, const F070Record& row) {
  std::unique_ptr<LogConnection, FreeLog> log(static_cast<LogConnection*>(std::calloc(1, sizeof(LogConnection))));
  if (!log) return;
  DbmsBlock& block = log->block;
  copy_parameters(pcc, block);
  std::string message(kDbmsSqlBufferSize, '\0');
  HostPortRecord host_port{};
  if (DBMS_OPEN(owner, &host_port, pcc.MsgCaption, message.data(), &block, rec::B_OPEN, 0, 0) != 0) return;
  log->area.File07.Record = row;
  tables::Connection connection{&block, &log->area};
  if (tables::render_record(connection, rec::B_INSERT, kLogFile, tables::kRenderInsert))
    DBMS_INSERT(owner, pcc.MsgCaption, message.data(), &block, rec::B_INSERT, kLogFile, 1);
  DBMS_CLOSE(owner, pcc.MsgCaption, message.data(), &block, rec::B_CLOSE, 0, 0);
}

}  // namespace

F070Record access_log_row(PCC& pcc, HWND owner, const char* event) {
  const char* caption = pcc.MsgCaption;
  F070Record row{};
  Today(owner, caption, &pcc.TodayTm);
  uint32_t date = static_cast<uint32_t>(pcc.TodayTm.tm_year * 10000 + pcc.TodayTm.tm_mon * 100 + pcc.TodayTm.tm_mday);
  pcc.DateRec.Date = date;
  row.f07001 = date;
  TmRecord now{};
  Today(owner, caption, &now);
  row.f07002 = static_cast<uint32_t>(now.tm_hour * 10000 + now.tm_min * 100 + now.tm_sec);
  row.f07003 = pcc.Dbms1.BackendPid;

  const SharedSession& session = shared_session();
  put_column(row.f07004, owner, caption, event ? event : "");
  put_column(row.f07005, owner, caption, field_text(session.LoginID));
  put_column(row.f07006, owner, caption, field_text(pcc.MsgCaption));
  put_column(row.f07007, owner, caption, field_text(pcc.AccessLogText07));
  put_column(row.f07008, owner, caption, field_text(pcc.ComputerName));
  put_column(row.f07009, owner, caption, "");
  put_column(row.f07010, owner, caption, field_text(pcc.AccessLogText10));
  put_column(row.f07011, owner, caption, session.ManagerSw ? "On " : "Off");
  put_column(row.f07012, owner, caption, "   ");
  put_column(row.f07013, owner, caption, "   ");
  row.tempry = 0;
  return row;
}

void access_log(PCC& pcc, HWND owner, const char* event) {
  if (shared_session().EnvironmentSw == 0) return;
  if (pcc.Dbms1.ConnStatus != 0) return;
  insert_row(pcc, owner, access_log_row(pcc, owner, event));
}

}  // namespace setup
