// Connection functions of the record layer: the start-of-call check, open,
// close, reset, the network check of DBMS_INITIATE and the requester stop.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/dbms/btrieve_stop.h"
#include "common/dbms/check_interval.h"
#include "common/dbms/env.h"
#include "common/dbms/failure_status.h"
#include "common/dbms/layer.h"
#include "common/dbms/network_check.h"
#include "common/dbms/number_text.h"
#include "common/dbms/row_text.h"
#include "shared/sql_text.h"
#include "common/dbms/service_address.h"
#include "common/dbms/statement.h"
#include "common/dbms/text_util.h"
#include "platform/settings/settings.h"
#include "shared/record_codes.h"

namespace dbms {
namespace {

// Opens, checks, resets and closes the PostgreSQL connection held in the caller's DbmsBlock. An
// open resolves the host alias, chooses one of two ways to connect, prepares the session and looks
// for other sessions on the database. The block owns the connection from the moment PgConn is set
// until drop_connection. Results travel back through Status and ConnStatus, and check_host clears
// Status at the start of the calls that use it.
constexpr const char* kLayerCaption = "Yorb32.dll";

// A connection value: through ConnParam when its pointer is set, else the
// block's own member; options and tty only through their pointers (null:
// not given).
std::optional<std::string> param(const DbmsBlock* b, int index) {
  // Indexed by the kParam constants, so the order here must match their values.
  static constexpr std::size_t kOffsets[] = {offsetof(DbmsBlock, PgHost), offsetof(DbmsBlock, PgPort),
                                             offsetof(DbmsBlock, PgOptions), offsetof(DbmsBlock, PgTty),
                                             offsetof(DbmsBlock, DbName), offsetof(DbmsBlock, DbUser),
                                             offsetof(DbmsBlock, DbPassword)};
  const char* base = reinterpret_cast<const char*>(b);
  if (const char* p = b->ConnParam[index]) {
    // A pointer into the block is read no further than the block.
    if (p >= base && p < base + sizeof(DbmsBlock)) return std::string(slot_text(p, base + sizeof(DbmsBlock) - p));
    // A pointer outside the block carries no length, so the caller's text must end in a null.
    return std::string(p);
  }
  if (index == kParamOptions || index == kParamTty) return std::nullopt;
  const char* own = base + kOffsets[index];
  return std::string(slot_text(own, kDbmsTextSize));
}

std::string param_text(const DbmsBlock* b, int index) { return param(b, index).value_or(std::string()); }

bool contains_ci(std::string_view text, std::string_view word) {
  // An empty word matches nothing, and a word longer than the text is turned away before the loop.
  if (word.empty() || word.size() > text.size()) return false;
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i)
    if (same_name(text.substr(i, word.size()), word)) return true;
  return false;
}

pg_conn* connect_keyword_road(const DbmsBlock* b) {
  std::string info;
  static constexpr struct {
    const char* keyword;
    int index;
  } kValues[] = {{"host", kParamHost}, {"port", kParamPort}, {"dbname", kParamDbName},
                 {"user", kParamUser}, {"password", kParamPassword}};
  // These five values are written even when empty; options and tty are not passed on this road.
  for (const auto& v : kValues) {
    if (!info.empty()) info += ' ';
    info += std::string(v.keyword) + "=" + quote_conn_value(param_text(b, v.index));
  }
  // Keep-alive probes keep idle connections through the service's routers.
  info += " keepalives=1 keepalives_idle=180";
  return pq::connect_string(info);
}

pg_conn* connect_login_road(const DbmsBlock* b) {
  static constexpr struct {
    const char* keyword;
    int index;
  } kValues[] = {{"host", kParamHost},     {"port", kParamPort}, {"options", kParamOptions},
                 {"dbname", kParamDbName}, {"user", kParamUser}, {"password", kParamPassword}};
  std::vector<std::string> values;
  std::vector<const char*> keywords;
  for (const auto& v : kValues) {
    std::optional<std::string> text = param(b, v.index);
    // A value left out falls back to libpq's own default, such as its environment variables.
    if (!text || text->empty()) continue;
    keywords.push_back(v.keyword);
    values.push_back(std::move(*text));
  }
  std::vector<const char*> value_ptrs;
  // The pointers are taken only once values is complete: a growing vector moves its strings, which
  // can leave earlier c_str pointers dangling.
  for (const auto& v : values) value_ptrs.push_back(v.c_str());
  keywords.push_back(nullptr);
  value_ptrs.push_back(nullptr);
  return pq::connect_params(keywords.data(), value_ptrs.data());
}

void report_open_failure(const Call& c, const std::string& error) {
  compose(c, "%s", error.c_str());
  // This box appears even with ShowMessage off, as long as there is an owner window; the two cases
  // below also need messages on.
  if (contains_ci(error, "password authentication failed for user") || contains_ci(error, "no password supplied")) {
    if (c.owner) show_fixed_box(c.owner, kLayerCaption, "ＩＤもしくは、パスワードが違います。");
  } else if (error.find("Is the server running") != std::string::npos) {
    // Like every other failure report, only when messages are on.
    if (c.owner && c.show())
      show_fixed_box(c.owner, kLayerCaption, "サーバーに接続できません。\n通信がブロックされていませんか？");
  } else if (c.show() && c.owner && c.file_no == 0) {
    show_fixed_box(c.owner, "DbConnect()", "接続エラー");
  }
}

// Client encoding and server process of a fresh (or reset) connection.
bool prepare_session(const Call& c) {
  DbmsBlock* b = c.block;
  const char* encoding = "SET CLIENT_ENCODING TO 'SJIS';";
  Outcome set = run_sql(b, encoding, {pq::State::CommandOk});
  if (!set.ok) {
    form_c(c, encoding, set.error);
    show_box(c);
    return false;
  }
  Outcome pid = run_sql(b, "SELECT pg_backend_pid();", {pq::State::TuplesOk});
  render_row(b, pid.result.get(), 0);
  // The row is rendered as name=value text, so pg_backend_pid=4711 yields 4711. Without an equals
  // sign an empty text is read instead.
  const char* eq = std::strchr(b->SqlBuffer, '=');
  b->BackendPid = static_cast<uint32_t>(read_count(eq ? eq + 1 : ""));
  return true;
}

void look_for_other_sessions(const Call& c, const std::string& db_name) {
  DbmsBlock* b = c.block;
  // The own backend is left out, or the query would find this very connection. BackendPid must
  // therefore be set by prepare_session first.
  std::string query = "SELECT * FROM pg_stat_activity WHERE pid != '" + std::to_string(b->BackendPid) +
                      "' AND datname = " + pq::quote_literal(b->PgConn, db_name) + ";";
  Outcome o = run_sql(b, query.c_str(), {pq::State::TuplesOk});
  if (!o.ok) {
    form_d(c, query.c_str(), o.error);
    show_box(c);
  }
  if (pq::rows(o.result.get()) == 0) {
    clear_row_text(b);
    // An empty result gets this text by hand, which the comparison below turns into OtherSessions
    // 0; a row with a real datid gives 1.
    copy_text(b->SqlBuffer, sizeof b->SqlBuffer, "datid=(null)");
  } else {
    render_row(b, o.result.get(), 0);
  }
  b->OtherSessions = std::strcmp(b->SqlBuffer, "datid=(null)") == 0 ? 0 : 1;
}

}  // namespace

std::string quote_conn_value(std::string_view value) { return sqltext::conninfo_value(value); }

bool uses_keepalive_road(std::string_view host) {
  const std::string prefix = platform::settings::get_or_empty("ServiceAliasPrefix");
  const std::string keep_alive = platform::settings::get_or_empty("KeepAliveHostWord");
  // The test for an empty word is needed because find on an empty string succeeds at position 0,
  // and an unset setting would then send every host down the keep-alive road.
  auto has = [&](const std::string& word) { return !word.empty() && host.find(word) != std::string_view::npos; };
  return has(prefix) || has(keep_alive) || same_name(host, "localhost");
}

void check_host(const Call& c) {
  DbmsBlock* b = c.block;
  // Cleared before the interval test, so callers start from Status 0 even when no check is due.
  b->Status = 0;
  if (!CheckIntervalElapsed()) return;
  std::string host = param_text(b, kParamHost);
  if (b->PgConn && same_name(host, "localhost")) return;
  // A socket folder or no host at all has nothing to look up.
  if (host.empty() || host[0] == '/') return;
  env().resolve_ipv4(host, nullptr);
}

int32_t initiate(const Call& c) {
  DbmsBlock* b = c.block;
  // Asked before the path is examined, so the interval restarts even when PathText names no
  // server.
  bool due = CheckIntervalElapsed();
  std::string_view path = slot_text(b->PathText, sizeof b->PathText);
  std::size_t at = path.find("/T:");
  // Only a path with a backslash right after the switch is checked: /T:\\SRV\DATA passes
  // \\SRV\DATA on, while /T:C:\DATA is skipped. The size test keeps the index inside the text.
  if (due && at != std::string_view::npos && at + 3 < path.size() && path[at + 3] == '\\') {
    std::string server_path(path.substr(at + 3));
    NetworkCheck(c.owner, c.caption, c.buffer(), b->NetCheckDrive, server_path.c_str());
  }
  return b->Status;
}

int32_t open(const Call& c, HostPortRecord* host_port) {
  DbmsBlock* b = c.block;
  HostPortRecord own{};
  HostPortRecord* r = host_port ? host_port : &own;
  copy_text(r->HostAlias, sizeof r->HostAlias, param_text(b, kParamHost));
  DomainPortConversion(r);
  copy_text(b->PgHost, sizeof b->PgHost, slot_text(r->HostName, sizeof r->HostName));
  copy_text(b->PgPort, sizeof b->PgPort, slot_text(r->DbPortText, sizeof r->DbPortText));

  // Runs while PgConn still holds the old connection, since check_host skips the lookup for a
  // connected localhost.
  check_host(c);
  // A second open replaces the first connection instead of leaking it.
  if (b->PgConn) drop_connection(b);

  // Read again because the conversion above may have changed PgHost, and the road depends on the
  // converted name.
  std::string host = param_text(b, kParamHost);
  pq::Connection conn(uses_keepalive_road(host) ? connect_keyword_road(b) : connect_login_road(b));
  bool ok = pq::connected(conn.get());
  b->Status = ok ? 0 : 1;
  b->ConnStatus = ok ? 0 : 1;
  if (!ok) {
    // The text has to be copied out before the reset, which frees the connection it comes from.
    std::string error = pq::error_text(conn.get());
    conn.reset();
    b->PgConn = nullptr;
    report_open_failure(c, error);
    return b->Status;
  }
  b->PgConn = conn.release();

  if (!prepare_session(c)) {
    // The status is derived from the connection, so it must be taken before drop_connection frees
    // it.
    int16_t status = failure_status(b->PgConn, nullptr);
    drop_connection(b);
    return finish_with(c, status);
  }
  if (static_cast<uint16_t>(c.file_no) == 255) sleep_ms(3000);
  look_for_other_sessions(c, param_text(b, kParamDbName));

  // Starts at 1, so the counters of slot 0 keep their values.
  for (std::size_t f = 1; f < kDbmsFileSlots; ++f) {
    b->RowCount[f] = 0;
    b->BatchCount[f] = 0;
  }
  return finish_with(c, 0);
}

int32_t close(const Call& c) {
  check_host(c);
  drop_connection(c.block);
  c.block->Status = 0;
  return 0;
}

int32_t terminate(const Call& c) {
  check_host(c);
  close(c);
  // The return value is 1 even though close has just set Status to 0.
  return 1;
}

int32_t reset(const Call& c) {
  DbmsBlock* b = c.block;
  if (!b->PgConn) return finish_with(c, rec::B_FILE_NOT_OPEN);
  // The reset opens a new server session, so the client encoding must be set and the backend pid
  // read again. On failure PgConn stays with the block and ConnStatus tells that it is unusable.
  if (!pq::reset(b->PgConn) || !prepare_session(c)) {
    b->ConnStatus = 1;
    return finish_with(c, kStatusSessionLost);
  }
  b->ConnStatus = 0;
  return b->Status;
}

int32_t status_only(const Call& c) { return c.block->Status; }

int32_t wbtrv_stop(const Call& c) {
  DbmsBlock* b = c.block;
  int status = btrieve_stop();
  if (status == rec::B_IO_ERROR) {
    if (b->PathText[0] == '\\') {
      std::string path(slot_text(b->PathText, sizeof b->PathText));
      NetworkCheck(c.owner, c.caption, c.buffer(), b->NetCheckDrive, path.c_str());
    }
    // The stop is tried once more after an I/O error, whether or not the path was one to check;
    // this second answer is the one reported.
    status = btrieve_stop();
  }
  b->Status = static_cast<int16_t>(status);
  if (b->Status != 0) {
    // The report works on a copy, so the caller's Call keeps its own function number.
    Call report = c;
    report.function_no = rec::A_WBTRVSTOP;
    error_report(report);
  }
  return b->Status;
}

}  // namespace dbms
