// The parts-data bridge: one request answered in one transaction.
#include "product/search/tovx_bridge.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

#include "common/dbms/walk_fetch.h"
#include "common/util/runtime/message_pump.h"
#include "common/util/sysinfo/drive_letter.h"
#include "common/util/sysinfo/identity.h"
#include "product/tables/dispatch/cursor_walk.h"
#include "common/util/text/trim_cut.h"
#include "platform/fs/drives.h"
#include "platform/settings/settings.h"
#include "platform/win/focus.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "platform/win/system_metrics.h"
#include "product/search/connection_one.h"
#include "product/search/exchange_file.h"
#include "product/search/fixed_text.h"
#include "product/setup/control_get.h"
#include "product/setup/data_create.h"
#include "product/setup/session_state.h"
#include "product/setup/sjis_text.h"
#include "product/tables/row_to_rec.h"
#include "product/tables/sql_buffer.h"
#include "shared/record_codes.h"

namespace search {
namespace {

constexpr uint8_t kResultFile = 8;
// Rows asked for once the answer's rows are all in (more would have no
// place of their own), as before the rows came together.
constexpr int32_t kFetchBeyondAnswer = 20;
// Two bridges with the same request id take turns on it.
constexpr int kRequestLockSpace = 771;

constexpr UINT kBoxTopmost = 0x00040000;

struct FreeWorkArea {
  void operator()(PCC* pcc) const { free_work_area(pcc); }
};

// The caller's windows stay responsive while the answer is read.
void pump_messages() { MessageQueue(0); }

bool is_development_computer(const char* computer) {
  const std::string list = platform::settings::get_or_empty(kSettingDevelopmentComputers);
  const std::string me = setup::upper_ascii(computer);
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find_first_of(",;", start);
    if (end == std::string::npos) end = list.size();
    std::string name = list.substr(start, end - start);
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    if (!name.empty() && setup::upper_ascii(name) == me) return true;
    start = end + 1;
  }
  return false;
}

template <std::size_t N>
void put_text(char (&field)[N], const std::string& text) {
  setup::copy_bounded(field, N, text.c_str());
}

// "server.txt" in the user's temporary folder goes, so that the next start
// looks the server up again; then the user hears that there is no network.
void report_no_network(PCC& pcc) {
  std::error_code ec;
  std::filesystem::remove(std::filesystem::temp_directory_path(ec) / "server.txt", ec);
  platform::win::message_box(0, "ネットワークに接続出来ません。", pcc.MsgCaption,
                             platform::win::MB_OK | platform::win::MB_ICONHAND | kBoxTopmost);
}

// The request row, written over the existing one (read by key) or new. A
// row that another work area holds, or any failed read, stops the answer:
// a second request row must never be written beside the first.
bool write_request_row(PCC& pcc, const TovxRecord& request) {
  RecordArea& area = pcc.RecordArea1;
  stage_request(pcc, request);
  area.File08.Key.f08001 = request.RequestId;
  area.File08.Key.f08002 = 0;
  int32_t found = dbms1(pcc, rec::B_GET_EQUAL, kResultFile, 1);
  if (found != rec::B_NO_ERROR && found != rec::B_KEY_NOT_FOUND) return false;
  area.File08.Record = m080(area);
  return dbms1(pcc, found == rec::B_NO_ERROR ? rec::B_UPDATE : rec::B_INSERT, kResultFile, 1) == 0;
}

bool lock_request(PCC& pcc, uint32_t request_id) {
  char sql[96];
  std::snprintf(sql, sizeof sql, "SELECT pg_advisory_xact_lock(%d, %lu::integer);", kRequestLockSpace,
                static_cast<unsigned long>(request_id));
  return tables::sql_assign(pcc.Dbms1, sql) && dbms1(pcc, rec::DB_CALL_FUNCTION) == 0;
}

// The stored function's answer: its value is the number of rows it listed.
bool run_function(PCC& pcc, const TovxRecord& request) {
  char sql[256];
  const unsigned long id = request.RequestId, word = request.HeaderNo;
  std::snprintf(sql, sizeof sql,
                "SELECT * FROM p771_pg_compatiblesearchtovx(%lu::integer,%lu::integer,%lu::integer,%lu::integer,"
                "%lu::integer,%lu::integer,%lu::integer);",
                1ul, id, word, word, word, word, word);
  DbmsBlock& block = pcc.Dbms1;
  if (!tables::sql_assign(block, sql)) return false;
  // The layer has reported the failure itself; its error report (-40)
  // would end the caller's program, and the caller is owed a result.
  if (dbms1(pcc, rec::DB_CALL_FUNCTION) != 0) return false;
  const char* eq = std::strchr(block.SqlBuffer, '=');
  return eq && eq[1] >= '0' && eq[1] <= '9';
}

// The row number of the fetched row as the server holds it: the record
// image keeps it in one byte, which would fold every row from 255 on.
bool fetched_row_number(const DbmsBlock& block, std::size_t& row) {
  std::string work;
  int32_t at = 0;
  const pg_result* result = DBMS_WALK_ROW(&block, kResultFile, &at);
  const char* value = result ? tables::row_array_value(result, at, "f08002", work) : nullptr;
  if (!value) return false;
  long number = -1;
  auto [end, ec] = std::from_chars(value, value + std::strlen(value), number);
  if (ec != std::errc() || *end != '\0' || number < 0 || number >= static_cast<long>(kTovxRows)) return false;
  row = static_cast<std::size_t>(number);
  return true;
}

void take_row(const F080Record& r, std::size_t index, TovxRecord& answer) {
  if (index == 0) {
    answer.RequestId = r.f08001;
    answer.RequestKind = r.f08003;
    answer.RequestCode = r.f08004;
    copy_field(answer.RequestNumber, r.f08005);
    answer.HeaderF08006 = r.f08006;
    answer.HeaderF08007 = r.f08007;
  }
  TovxRow& row = answer.Row[index];
  row.RowKind = r.f08008;
  row.RowCode = r.f08009;
  copy_field(row.RowNumber, r.f08010);
  row.RowF08011 = r.f08011;
  copy_field(row.RowF08012, r.f08012);
  copy_field(row.RowF08013, r.f08013);
  copy_fields(row.RowF08014, r.f08014);
  copy_field(row.RowF08015, r.f08015);
}

// The layer takes a failed cursor statement as the end of the program;
// the bridge's caller is owed a result instead. While one lives the layer
// stays silent and answers with a status, and a failure it composed is
// shown here once, as the layer shows the stored function's.
class CursorFailuresReported {
 public:
  explicit CursorFailuresReported(PCC& pcc) : m_pcc(pcc), m_shown(pcc.Dbms1.ShowMessage) {
    pcc.Dbms1.ShowMessage = 0;
  }
  ~CursorFailuresReported() { m_pcc.Dbms1.ShowMessage = m_shown; }
  CursorFailuresReported(const CursorFailuresReported&) = delete;
  CursorFailuresReported& operator=(const CursorFailuresReported&) = delete;

  // The status of a cursor call; a failure is shown when messages are on.
  int32_t judged(int32_t status) {
    if (status != 0 && m_shown == 1 && !m_reported) {
      m_reported = true;
      platform::win::message_box(0, m_pcc.MsgBuf, m_pcc.MsgCaption, platform::win::MB_OK);
    }
    return status;
  }

 private:
  PCC& m_pcc;
  uint8_t m_shown;
  bool m_reported = false;
};

// Every row of the request, in key order, into the answer. False on a
// failed statement or a row that has no place in the file.
bool read_answer(PCC& pcc, uint32_t request_id, TovxRecord& answer) {
  DbmsBlock& block = pcc.Dbms1;
  CursorFailuresReported failures(pcc);
  // The answer's own cursor, walked to its end; its rows come together,
  // as many at a time as the answer still has places for.
  dispatch::CursorWalk walk(block);
  std::string declare = std::string("DECLARE mycursorF080 CURSOR FOR SELECT * FROM ") + block.TableName[kResultFile] +
                        " WHERE Tempry = '0' AND F08001 = '" + std::to_string(request_id) + "'";
  if (!tables::sql_assign(block, declare) ||
      failures.judged(dbms1(pcc, rec::DB_DECLARE_CURSOR, kResultFile, 1, 1)) != 0)
    return false;
  pump_messages();
  bool ok = true;
  for (std::size_t read = 0;; ++read) {
    const int32_t batch = read < kTovxRows ? static_cast<int32_t>(kTovxRows - read) : kFetchBeyondAnswer;
    char fetch[64];
    std::snprintf(fetch, sizeof fetch, "FETCH  %d in mycursorF080 ", static_cast<int>(batch));
    tables::sql_assign(block, fetch);
    if (failures.judged(dbms1(pcc, rec::DB_FETCH_CURSOR, kResultFile, 1, batch)) != 0) {
      ok = false;
      break;
    }
    if (block.RowCount[kResultFile] == 0) break;
    std::size_t index = 0;
    if (!fetched_row_number(block, index)) {
      ok = false;
      break;
    }
    take_row(pcc.RecordArea1.File08.Record, index, answer);
    pump_messages();
  }
  dbms1(pcc, rec::DB_RELEASE_RESULT, kResultFile);
  tables::sql_assign(block, "CLOSE mycursorF080");
  dbms1(pcc, rec::DB_CLOSE_CURSOR);
  return ok;
}

// Writing the request row, the search and reading the answer back happen
// in one transaction: the answer read is the one this call computed, and a
// failure leaves the database as it was.
uint8_t answer_request(PCC& pcc, TovxRecord& record) {
  const uint32_t request_id = record.RequestId;
  if (dbms1(pcc, rec::B_BEGIN_TRANSACTION) != 0) return kBridgeSearchFailed;
  bool ok = lock_request(pcc, request_id) && write_request_row(pcc, record) && run_function(pcc, record) &&
            read_answer(pcc, request_id, record);
  if (!ok) pcc.Dbms1.TranError = 1;
  bool committed = dbms1(pcc, rec::B_END_TRANSACTION) == 0;
  return ok && committed ? kBridgeAnswered : kBridgeSearchFailed;
}

}  // namespace

void prepare_connection(PCC& pcc) {
  pcc.ComputerNameSize = 99;
  GetCompName(0, pcc.MsgCaption, pcc.ComputerName, &pcc.ComputerNameSize);

  DbmsBlock& block = pcc.Dbms1;
  put_text(block.PgHost, is_development_computer(pcc.ComputerName)
                             ? std::string("localhost")
                             : platform::settings::get_or_empty(kSettingPartsDataHost));
  put_text(block.PgPort, setup::kDatabasePort);
  put_text(block.PgOptions, "");
  put_text(block.PgTty, "");
  put_text(block.DbName, setup::kDatabaseName);
  // The product's own role, never the database superuser.
  put_text(block.DbUser, platform::settings::get_or_empty(kSettingDbUser));
  put_text(block.DbPassword, platform::settings::get_or_empty(kSettingDbPassword));
  // Host, port, database, login and password from the block; no options.
  char* const params[kDbmsConnParams] = {block.PgHost, block.PgPort, nullptr,         nullptr,
                                         block.DbName, block.DbUser, block.DbPassword};
  std::copy(std::begin(params), std::end(params), block.ConnParam);

  pcc.Iocs.NetCheckDrive = 0;
  block.NetCheckDrive = 0;
  setup::link_control_blocks(pcc);

  put_text(pcc.DataFolder, setup::kDataFolder);
  pcc.FixedDrive = static_cast<char>(DriveLetter(platform::fs::DRIVE_FIXED));
  pcc.RemovableDrive = static_cast<char>(DriveLetter(platform::fs::DRIVE_REMOVABLE));
  pcc.ShortInterval = setup::kShortInterval;
  pcc.KeepAliveInterval = setup::kKeepAliveInterval;
  pcc.TimerId = 0;
  pcc.WaitCursor = platform::win::load_standard_cursor(platform::win::IDC_WAIT);
  blank_field(pcc.Blank10);
  blank_field(pcc.Blank20);
}

void stage_request(PCC& pcc, const TovxRecord& request) {
  F080Record& m = m080(pcc.RecordArea1);
  m.f08001 = request.RequestId;
  m.f08002 = 0;
  m.f08003 = request.RequestKind;
  m.f08004 = request.RequestCode;
  CharaCut(0, pcc.MsgCaption, request.RequestNumber, sizeof m.f08005 - 1, m.f08005);
  m.f08006 = m.f08007 = 0;
  m.f08008 = 0;
  m.f08009 = 0;
  m.f08011 = 0;
  blank_field(m.f08010);
  blank_field(m.f08012);
  blank_field(m.f08013);
  for (auto& text : m.f08014) blank_field(text);
  blank_field(m.f08015);
  m.tempry = 0;
}

void clear_staging(PCC& pcc) {
  F080Record& m = m080(pcc.RecordArea1);
  m.f08001 = 0;
  m.f08002 = 0;
  m.f08003 = 0;
  m.f08004 = 0;
  blank_field(m.f08010);
  m.tempry = 0;
}

uint8_t tovx_compatible(std::string_view path) {
  auto record = std::make_unique<TovxRecord>();
  if (read_exchange_file(path, *record) != kReadDone) return kBridgeRequestUnreadable;
  std::unique_ptr<PCC, FreeWorkArea> work(allocate_work_area());
  if (!work) return kBridgeSearchFailed;
  PCC& pcc = *work;

  prepare_connection(pcc);
  dbms1(pcc, rec::A_INITIATE);
  if (pcc.Dbms1.DbUser[0] == '\0' || dbms1(pcc, rec::B_OPEN) != 0) {
    report_no_network(pcc);
    setup::data_delete(pcc);
    return kBridgeNoDatabase;
  }

  pcc.SavedCursor = platform::win::set_cursor(pcc.WaitCursor);
  uint8_t result = answer_request(pcc, *record);
  if (result == kBridgeAnswered) {
    const uint8_t written = write_exchange_file(path, *record);
    if (written == kWriteTorn) {
      result = kBridgeAnswerTorn;
    } else if (written != kWriteDone) {
      result = kBridgeAnswerNotWritten;
    }
  }

  dbms1(pcc, rec::A_TERMINATE);
  platform::win::set_cursor(pcc.SavedCursor);
  platform::win::release_capture();
  setup::data_delete(pcc);
  return result;
}

}  // namespace search
