// The record-lock rules of the database road.
#include "product/tables/dispatch/record_locks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "common/dbms/dbms_exports.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "product/tables/keyed_statements.h"
#include "product/tables/row_to_rec.h"
#include "product/tables/sql_buffer.h"
#include "shared/record_codes.h"

namespace dispatch {
namespace {

// Shown whatever the owner: the caller learns the row is not to be had.
int16_t refuse_exclusive(const Request& r) {
  platform::win::message_box(r.owner, "使用(排他制御)中です。", r.caption(), platform::win::MB_OK);
  return set_status(r, rec::B_ACCESS_DENIED);
}

// Shown only over an owner window: batch callers retry silently.
int16_t refuse_in_use(const Request& r) {
  if (r.owner) {
    std::snprintf(r.message(), sizeof r.pcc->MsgBuf, "ファイル(%02u)使用中です。", r.file);
    platform::win::message_box(r.owner, r.message(), r.caption(), platform::win::MB_OK);
  }
  return set_status(r, rec::B_RECORD_IN_USE);
}

// Adds the holder condition (and `tail`) to the keyed statement just
// written; `built` is the result of writing it. Returns the Status to give
// back, 0 when the statement is ready.
int16_t hold_condition(const Request& r, int16_t built, const char* tail = "") {
  if (built != rec::B_NO_ERROR) return set_status(r, built);
  if (!add_holder_condition(r.block(), r.block().SessionId, tail)) return set_status(r, rec::B_DATA_BUFFER_ERROR);
  return rec::B_NO_ERROR;
}

// Why a keyed statement with the holder condition changed nothing: the
// row's exflag as it stands now, or nothing when there is no such row.
std::optional<uint32_t> current_holder(const Request& r) {
  DbmsBlock& block = r.block();
  uint32_t row_count = block.RowCount[r.file];
  std::optional<uint32_t> holder;
  if (tables::keyed_statement(r.connection, "SELECT exflag FROM " + r.table_name(), r.file, r.key_no) ==
          rec::B_NO_ERROR &&
      run_layer(r, DBMS_GET_EQUAL) == rec::B_NO_ERROR) {
    const char* text = block.SqlBuffer;
    if (std::strncmp(text, "exflag=", 7) == 0) holder = static_cast<uint32_t>(std::strtoull(text + 7, nullptr, 10));
  }
  block.RowCount[r.file] = row_count;
  return holder;
}

}  // namespace

std::string holder_condition(uint32_t session_id) {
  return " AND exflag IN ('0', '" + std::to_string(session_id) + "')";
}

bool add_holder_condition(DbmsBlock& block, uint32_t session_id, const char* tail) {
  std::size_t used = strnlen(block.SqlBuffer, sizeof block.SqlBuffer);
  if (used == 0 || block.SqlBuffer[used - 1] != ';') return false;
  std::string condition = holder_condition(session_id) + tail + ";";
  if (used - 1 + condition.size() >= sizeof block.SqlBuffer) return false;
  std::memcpy(block.SqlBuffer + used - 1, condition.c_str(), condition.size() + 1);
  return true;
}

int16_t apply_read_locks(const Request& r) {
  DbmsBlock& block = r.block();
  uint32_t holder = block.RowExflag;
  if (r.extra == 0 && holder == kRowExclusive && block.SessionId != kRowExclusive) return refuse_exclusive(r);
  if (r.function_no <= 50) return set_status(r, rec::B_NO_ERROR);
  if (r.extra == 0 && holder != kRowFree && holder != block.SessionId) return refuse_in_use(r);
  if (holder != kRowFree) return set_status(r, rec::B_NO_ERROR);

  // The row was free when read. The claim takes it only if it still is,
  // and hands the row back as it stands at that moment: another work area
  // may have taken, changed and released it since it was read.
  std::string head = "UPDATE " + r.table_name() + " SET exflag = '" + std::to_string(block.SessionId) + "'";
  int16_t ready = hold_condition(r, tables::keyed_statement(r.connection, head, r.file, r.key_no), " RETURNING *");
  if (ready != rec::B_NO_ERROR) return ready;
  // A keyed read that fails at the server answers "not found" as well; only
  // its report in the message buffer tells the two apart. A claim that
  // failed is a failure, not a row another work area holds.
  r.message()[0] = '\0';
  int16_t status = run_layer(r, DBMS_GET_EQUAL);
  if (status == rec::B_KEY_NOT_FOUND && r.message()[0] != '\0') return set_status(r, rec::B_IO_ERROR);
  if (status == rec::B_KEY_NOT_FOUND) return refuse_in_use(r);  // another work area came first
  if (status != rec::B_NO_ERROR) return status;
  tables::row_to_record(r.connection, r.file);
  return status;
}

int16_t guarded_update(const Request& r) {
  int16_t ready = hold_condition(r, tables::keyed_update(r.connection, r.function_no, r.file, r.key_no));
  if (ready != rec::B_NO_ERROR) return ready;
  int16_t status = run_layer(r, DBMS_UPDATE);
  if (status != rec::B_NO_ERROR || r.block().RowCount[r.file] != 0) return status;

  // Nothing changed: no such row (as before, not an error), or another
  // holder, which may have let go since: the caller tries again.
  std::optional<uint32_t> holder = current_holder(r);
  if (!holder) return set_status(r, rec::B_NO_ERROR);
  if (*holder == kRowExclusive && r.block().SessionId != kRowExclusive) return refuse_exclusive(r);
  return refuse_in_use(r);
}

}  // namespace dispatch
