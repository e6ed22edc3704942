// Record operation codes (FunctionNo), their biases and the Status values
// shared by both record layers and both dispatchers.
#pragma once
#include <cstdint>
#include <initializer_list>

namespace rec {

// Base operations 0-49 (numbering of the keyed record manager).
enum : int32_t {
  B_OPEN = 0,
  B_CLOSE = 1,
  B_INSERT = 2,
  B_UPDATE = 3,
  B_DELETE = 4,
  B_GET_EQUAL = 5,
  B_GET_NEXT = 6,
  B_GET_PREVIOUS = 7,
  B_GET_GREATER = 8,
  B_GET_GREATER_OR_EQUAL = 9,
  B_GET_LESS_THAN = 10,
  B_GET_LESS_THAN_OR_EQUAL = 11,
  B_GET_FIRST = 12,
  B_GET_LAST = 13,
  B_CREATE = 14,
  B_STAT = 15,
  B_EXTEND = 16,
  B_SET_DIRECTORY = 17,
  B_GET_DIRECTORY = 18,
  B_BEGIN_TRANSACTION = 19,
  B_END_TRANSACTION = 20,
  B_ABORT_TRANSACTION = 21,
  B_GET_POSITION = 22,
  B_GET_DIRECT = 23,
  B_STEP_NEXT = 24,
  B_STOP = 25,
  B_VERSION = 26,
  B_UNLOCK = 27,
  B_RESET = 28,
  B_SET_OWNER = 29,
  B_CLEAR_OWNER = 30,
  B_CREATE_SUPPLEMENT_INDEX = 31,
  B_DROP_SUPPLEMENT_INDEX = 32,
  B_STEP_FIRST = 33,
  B_STEP_LAST = 34,
  B_STEP_PREVIOUS = 35,
  B_GET_NEXT_EXTENDED = 36,
  B_GET_PREVIOUS_EXTENDED = 37,
  B_STEP_NEXT_EXTENDED = 38,
  B_STEP_PREVIOUS_EXTENDED = 39,
  B_INSERT_EXTENDED = 40,
  // The layers' own codes.
  A_INITIATE = 41,
  A_TERMINATE = 42,
  A_WBTRVSTOP = 43,
  A_ERROR = 44,
  // Names of 45-49 as the name table prints them.
  B_QUERY_UPDATE = 45,
  B_QUERY_SELECT = 46,
  B_QUERY_SELECT_GET = 47,
  B_QUERY_CLEAR = 48,
  B_CLOSE_CURSOR = 49,
};

// The same numbers as the database dispatcher reads them: from 23 on, most
// operations there are not what the keyed manager's names above say (the
// error report still prints those names). Callers of the database road use
// these; each shares its number with the code above.
enum : int32_t {
  DB_ROWS_AS_TEXT = 23,  // the caller's query, every row back as text
  DB_RUN_COMMAND = 24,   // the caller's command
  DB_RESET_CONNECTION = 26,
  DB_UNLOCK_RECORD = 28,       // the row the key selects
  DB_UNLOCK_OWN_RECORDS = 29,  // every row of the table this work area holds
  DB_RUN_UPDATE = 30,          // the caller's UPDATE, rows counted
  DB_KEEP_SELECT = 31,         // the caller's SELECT in key order, kept
  DB_KEPT_ROW = 32,            // row `extra` of the kept result
  DB_RELEASE_RESULT = 33,      // the kept result or the cursor's held batch
  DB_DECLARE_CURSOR = 34,      // the caller's DECLARE in key order
  DB_FETCH_CURSOR = 35,        // the cursor's next row, fetched in batches
  DB_VACUUM_ANALYZE = 36,      // of the table, or of the database for file 0
  DB_DROP_TABLE = 37,
  DB_LOCK_TABLE = 38,     // access-exclusive
  DB_CLOSE_CURSOR = 39,   // the caller's CLOSE
  DB_CALL_FUNCTION = 40,  // the caller's statement, its first row back as text
  DB_RUN_DELETE = 45,     // the caller's DELETE, rows counted
  DB_COPY_IN = 46,        // COPY ... FROM STDIN of the table
  DB_COPY_LINE = 47,      // the record as one data line
  DB_COPY_DATA_END = 48,  // the end-of-data marker
  DB_COPY_FINISH = 49,    // the COPY's own result
};

// Biases added to a base operation, each at most once.
enum : int32_t {
  B_GET_KEY = 50,
  B_SINGLE_WAIT_LOCK = 100,
  B_SINGLE_NOWAIT_LOCK = 200,
  B_MULTI_WAIT_LOCK = 300,
  B_MULTI_NOWAIT_LOCK = 400,
};

inline constexpr int32_t kBaseOperationCount = 50;

// Statuses the record layers produce or test for.
enum : int16_t {
  B_NO_ERROR = 0,
  B_INVALID_OPERATION = 1,
  B_IO_ERROR = 2,
  B_FILE_NOT_OPEN = 3,
  B_KEY_NOT_FOUND = 4,
  B_DUPLICATES_ERROR = 5,
  B_INVALID_KEY_NUMBER = 6,
  B_DIFFERENT_KEY_NUMBER = 7,
  B_INVALID_POSITIONING = 8,
  B_END_OF_FILE = 9,
  B_INVALID_FILE_NAME = 11,
  B_FILE_NOT_FOUND = 12,
  B_DISK_FULL = 18,
  B_RECORD_MANAGER_INACTIVE = 20,
  B_KEY_BUFFER_ERROR = 21,
  B_DATA_BUFFER_ERROR = 22,
  B_TRANSACTION_ERROR = 36,
  B_ACCESS_DENIED = 46,
  B_REJECT_COUNT_REACHED = 60,
  B_FILTER_LIMIT_REACHED = 64,
  B_LOCK_ERROR = 81,
  B_LOST_POSITION = 82,
  B_RECORD_IN_USE = 84,
  B_FILE_IN_USE = 85,
  B_MODE_ERROR = 88,
  B_PERMISSION_ERROR = 94,
};

// Subtracts 400, 300, 200, 100 and 50, each at most once and in that order,
// whenever what is left is at least that large. n must be >= 0.
constexpr int32_t base_operation(int32_t n, int32_t* biases = nullptr) {
  int32_t removed = 0;
  for (int32_t bias : {B_MULTI_NOWAIT_LOCK, B_MULTI_WAIT_LOCK, B_SINGLE_NOWAIT_LOCK,
                       B_SINGLE_WAIT_LOCK, B_GET_KEY}) {
    if (n >= bias) {
      n -= bias;
      removed |= 1 << (bias / 50 == 1 ? 0 : bias / 100);
    }
  }
  if (biases) *biases = removed;
  return n;
}

// Bits of the `biases` mask that base_operation reports.
inline constexpr int32_t kBiasGetKey = 1 << 0;
inline constexpr int32_t kBiasSingleWait = 1 << 1;
inline constexpr int32_t kBiasSingleNoWait = 1 << 2;
inline constexpr int32_t kBiasMultiWait = 1 << 3;
inline constexpr int32_t kBiasMultiNoWait = 1 << 4;

// A lock bias (100-400) rather than only the key bias.
constexpr bool has_lock_bias(int32_t biases) { return (biases & ~kBiasGetKey) != 0; }

}  // namespace rec
