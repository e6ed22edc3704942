// The control block of one PostgreSQL connection, shared by the product
// library (which fills the connection texts, the catalogue and the SQL) and
// YORB32's record layer (which keeps the connection, results and counters).
//
// Packed, members in their stored order. The offsets asserted below are
// those of the 32-bit layout plus 4 bytes for each native pointer in front
// (510 pointers in all). The work area gives each block 247,465 bytes of
// the 32-bit layout; Reserved keeps that room behind the last member.
#pragma once
#include <cstddef>
#include <cstdint>

struct pg_conn;    // libpq's connection (PGconn)
struct pg_result;  // libpq's result (PGresult)

inline constexpr std::size_t kDbmsFileSlots = 501;        // FileNo 0-500
inline constexpr std::size_t kDbmsTableNameSize = 21;     // one catalogue slot
inline constexpr std::size_t kDbmsTextSize = 255;         // PgHost ... DbPassword
inline constexpr std::size_t kDbmsSqlBufferSize = 163840; // SqlBuffer, and the callers' message buffer
inline constexpr std::size_t kDbmsConnParams = 7;

// ConnParam order: host, port, options, tty, database, login, password.
enum DbmsConnParam : int { kParamHost, kParamPort, kParamOptions, kParamTty, kParamDbName, kParamUser, kParamPassword };

// CursorState values.
enum : uint8_t { kCursorNoBatch = 0, kCursorBatchHeld = 1, kCursorLastBatch = 2 };

#pragma pack(push, 1)
struct DbmsBlock {
  uint8_t NetCheckDrive;                                 // drive byte for the network check
  char PathText[255];                                    // "/T:" path; table name after a long error report
  int16_t Status;                                        // status of the last operation
  char TableName[kDbmsFileSlots][kDbmsTableNameSize];    // catalogue, by FileNo
  char PgHost[kDbmsTextSize];
  char PgPort[kDbmsTextSize];
  char PgOptions[kDbmsTextSize];
  char PgTty[kDbmsTextSize];
  char DbName[kDbmsTextSize];
  char DbUser[kDbmsTextSize];
  char DbPassword[kDbmsTextSize];
  uint32_t BackendPid;                                   // server process of this connection
  uint16_t OtherSessions;                                // 1: another backend used the database at open
  char* ConnParam[kDbmsConnParams];                      // pointers at the texts above (options, tty null)
  pg_conn* PgConn;                                       // open connection or null
  uint16_t ConnStatus;                                   // 0 connected, 1 not connected
  pg_result* PgResult;                                   // result not kept for a file
  pg_result* CursorResult[kDbmsFileSlots];               // result kept per FileNo
  char SqlBuffer[kDbmsSqlBufferSize];                    // SQL in, RowText out
  uint32_t RowExflag;                                    // exflag of the last row turned into a record
  uint32_t RowCount[kDbmsFileSlots];
  uint32_t BatchCount[kDbmsFileSlots];
  uint8_t CursorState[kDbmsFileSlots];
  uint32_t SessionId;                                    // lock owner number of the work area
  uint8_t TranError;                                     // non-zero: ending the transaction rolls back
  uint8_t ShowMessage;                                   // 1: failures shown, fatal ones end the program
  uint32_t ServerDate;                                   // yyyymmdd from DBMS_CURRENT_DATE
  uint8_t Reserved[64490];                               // room the work area keeps behind the members
};
#pragma pack(pop)

namespace dbms_layout {
// 4 extra bytes per native pointer in front of an offset (64-bit build).
constexpr std::size_t wide(std::size_t offset32, std::size_t pointers_before) {
  return offset32 + 4 * pointers_before;
}
}  // namespace dbms_layout

static_assert(offsetof(DbmsBlock, PathText) == 1);
static_assert(offsetof(DbmsBlock, Status) == 256);
static_assert(offsetof(DbmsBlock, TableName) == 258);
static_assert(offsetof(DbmsBlock, PgHost) == 10779);
static_assert(offsetof(DbmsBlock, DbPassword) == 12309);
static_assert(offsetof(DbmsBlock, BackendPid) == 12564);
static_assert(offsetof(DbmsBlock, OtherSessions) == 12568);
static_assert(offsetof(DbmsBlock, ConnParam) == 12570);
static_assert(offsetof(DbmsBlock, PgConn) == dbms_layout::wide(12598, 7));
static_assert(offsetof(DbmsBlock, ConnStatus) == dbms_layout::wide(12602, 8));
static_assert(offsetof(DbmsBlock, PgResult) == dbms_layout::wide(12604, 8));
static_assert(offsetof(DbmsBlock, CursorResult) == dbms_layout::wide(12608, 9));
static_assert(offsetof(DbmsBlock, SqlBuffer) == dbms_layout::wide(14612, 510));
static_assert(offsetof(DbmsBlock, RowExflag) == dbms_layout::wide(178452, 510));
static_assert(offsetof(DbmsBlock, RowCount) == dbms_layout::wide(178456, 510));
static_assert(offsetof(DbmsBlock, BatchCount) == dbms_layout::wide(180460, 510));
static_assert(offsetof(DbmsBlock, CursorState) == dbms_layout::wide(182464, 510));
static_assert(offsetof(DbmsBlock, SessionId) == dbms_layout::wide(182965, 510));
static_assert(offsetof(DbmsBlock, TranError) == dbms_layout::wide(182969, 510));
static_assert(offsetof(DbmsBlock, ShowMessage) == dbms_layout::wide(182970, 510));
static_assert(offsetof(DbmsBlock, ServerDate) == dbms_layout::wide(182971, 510));
static_assert(offsetof(DbmsBlock, Reserved) == dbms_layout::wide(182975, 510));
static_assert(sizeof(DbmsBlock) == dbms_layout::wide(247465, 510));
