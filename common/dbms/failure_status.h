// The one place where a failed statement becomes a Status: the SQLSTATE
// table, then the state of the connection.
#pragma once
#include <cstdint>
#include <string_view>

#include "shared/dbms_block.h"

namespace dbms {

// Statuses of the record layer beyond those in shared/record_codes.h.
enum : int16_t {
  kStatusInvalidFileNo = 11,       // B_INVALID_FILE_NAME: FileNo outside 0-500
  kStatusFileAlreadyExists = 59,   // B_FILE_ALREADY_EXISTS
  kStatusTransactionAborted = 74,  // B_AUTOMATIC_TRANSACTION_ABORT
  kStatusDeadlock = 78,            // B_DEADLOCK_DETECTED
  kStatusConflict = 80,            // B_CONFLICT
  kStatusPermission = 94,          // B_PERMISSION_ERROR
  kStatusSessionLost = 95,         // B_SESSION_NO_LONGER_VALID
};

// Status for a SQLSTATE; 0 when the table has no entry for it.
int16_t status_for_sqlstate(std::string_view sqlstate);

// Status of a statement that failed on `conn` with `result` (either may be
// null): the SQLSTATE's status; else no connection 3 (B_NO_OPEN), a lost
// connection 95, anything else 2 (B_IO_ERROR).
int16_t failure_status(const pg_conn* conn, const pg_result* result);

// True for the statuses of a statement that never reached a server: no
// connection (3) or a lost one (95).
bool server_unreachable(int16_t status);

}  // namespace dbms
