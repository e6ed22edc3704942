// SQLToDbx: a database table into a new keyed record file.
#include <cstdio>

#include "common/dbms/walk_receive.h"
#include "product/search/conversion_screen.h"
#include "product/search/conversion_steps.h"
#include "product/search/keyed_file_beside.h"
#include "product/search/table_conversion.h"
#include "product/tables/dispatch/cursor_walk.h"
#include "product/tables/table_catalogue.h"
#include "shared/record_codes.h"

namespace search {
namespace {

constexpr int32_t kOpenNormal = 0;
constexpr int32_t kFetchBatch = 3000;
constexpr int32_t kAscending = 1;
// Files above 11 keep their cursor state in slot 0.
constexpr unsigned kLastCursorFile = 11;
// The windows are let breathe every this many records (and before the
// first): a pass over the message queue costs as much as converting a
// record, and 64 records take about a millisecond.
constexpr uint32_t kRecordsPerPump = 64;
// The next batch, asked for ahead, is taken in from the connection this
// often: the server stops computing it when the socket is full (a few
// hundred rows), and would otherwise finish it only when the walk awaits it.
constexpr uint32_t kRecordsPerReceive = 64;

// The new file's own transaction: ended on every way out (a failed run
// removes the file anyway).
class KeyedTransaction {
 public:
  KeyedTransaction(PCC& pcc, HWND owner, unsigned file) : m_pcc(pcc), m_owner(owner), m_file(file) {}
  ~KeyedTransaction() { finish(); }
  bool begin() {
    m_open = conversion_iocs(m_pcc, m_owner, rec::B_BEGIN_TRANSACTION, m_file, 0) == 0;
    return m_open;
  }
  bool finish() {
    if (!m_open) return true;
    m_open = false;
    return conversion_iocs(m_pcc, m_owner, rec::B_END_TRANSACTION, m_file, 0) == 0;
  }

 private:
  PCC& m_pcc;
  HWND m_owner;
  unsigned m_file;
  bool m_open = false;
};

void declare_statement(DbmsBlock& block, unsigned file) {
  const char* table = block.TableName[file];
  if (file == 1)
    std::snprintf(block.SqlBuffer, sizeof block.SqlBuffer, "DECLARE mycursor CURSOR FOR SELECT * FROM %s%19s", table,
                  "");
  else
    std::snprintf(block.SqlBuffer, sizeof block.SqlBuffer,
                  "DECLARE mycursor CURSOR FOR SELECT * FROM %s WHERE Tempry = '0'", table);
}

}  // namespace

BOOL sql_to_dbx(PCC& pcc, HWND owner, unsigned file) {
  if (refuse_file(pcc, owner, file)) return FALSE;
  ConversionScreen screen(pcc, owner);
  IocsBlock& iocs = *pcc.lpIocs;
  iocs.CachedCount[iocs_slot(static_cast<int>(file))] = 0;

  KeyedFileBeside target(pcc, owner, file);
  if (!target.ready()) return FALSE;
  OpenKeyedFile out(pcc, owner, file);
  conversion_iocs(pcc, owner, rec::B_CREATE, file, 0);
  if (!out.open(kOpenNormal)) return FALSE;

  conversion_dbms(pcc, owner, rec::B_STAT, file, 1);
  screen.show(file, pcc.Dbms1.RowCount[file], false);
  DatabaseTransaction tx(pcc, owner);
  if (!tx.begin()) return FALSE;
  // The cursor is this function's own, walked to its end: every row is
  // used (a failure gives the whole conversion up), so the server computes
  // the next batch while this one goes into the file.
  dispatch::CursorWalk walk(pcc.Dbms1, dispatch::WalkRows::Every);
  declare_statement(pcc.Dbms1, file);
  if (conversion_dbms(pcc, owner, rec::DB_DECLARE_CURSOR, file, 1, kAscending) != 0) return FALSE;

  // The new file is private until it is put in place: one transaction of
  // its own makes the inserts cheap.
  KeyedTransaction inserts(pcc, owner, file);
  if (!inserts.begin()) return FALSE;
  const unsigned cursor_slot = file > kLastCursorFile ? 0 : file;
  for (uint32_t records = 0;; ++records) {
    if (records % kRecordsPerPump == 0) screen.pump();
    if (records % kRecordsPerReceive == 0) DBMS_WALK_RECEIVE(&pcc.Dbms1);
    std::snprintf(pcc.Dbms1.SqlBuffer, sizeof pcc.Dbms1.SqlBuffer, "FETCH %d in mycursor ", kFetchBatch);
    if (conversion_dbms(pcc, owner, rec::DB_FETCH_CURSOR, file, 1, kFetchBatch) != 0) return FALSE;
    if (pcc.Dbms1.RowCount[cursor_slot] == 0) break;
    if (conversion_iocs(pcc, owner, rec::B_INSERT, file, 0) != 0) return FALSE;
    screen.step();
    if (screen.interrupted()) return FALSE;
  }
  if (!inserts.finish()) return FALSE;
  if (!tx.finish()) return FALSE;
  if (!out.close()) return FALSE;
  return target.commit() ? TRUE : FALSE;
}

}  // namespace search

YORB_EXPORT BOOL SQLToDbx(PCC* lpPCC, HWND owner, uint8_t FileNo) {
  return lpPCC ? search::sql_to_dbx(*lpPCC, owner, FileNo) : FALSE;
}
