// SQLSTATE to Status.
#include "common/dbms/failure_status.h"

#include "common/dbms/pq.h"
#include "shared/record_codes.h"

namespace dbms {
namespace {

// The length of code decides how an entry is matched; one of any length but five or two would
// never match.
struct Entry {
  std::string_view code;  // five characters, or a two-character class
  int16_t status;
};

// Exact codes first, then classes.
constexpr Entry kTable[] = {
    {"23505", rec::B_DUPLICATES_ERROR},         // unique_violation
    {"40P01", kStatusDeadlock},                 // deadlock_detected
    {"40001", kStatusConflict},                 // serialization_failure
    {"55P03", rec::B_FILE_IN_USE},              // lock_not_available
    {"55006", rec::B_FILE_IN_USE},              // object_in_use
    {"25P02", kStatusTransactionAborted},       // in_failed_sql_transaction
    {"42P01", rec::B_FILE_NOT_FOUND},           // undefined_table
    {"42P07", kStatusFileAlreadyExists},        // duplicate_table
    {"42501", kStatusPermission},               // insufficient_privilege
    {"53100", rec::B_DISK_FULL},                // disk_full
    {"57P01", kStatusSessionLost},              // admin_shutdown (pg_terminate_backend)
    {"57P02", kStatusSessionLost},              // crash_shutdown
    {"57P03", kStatusSessionLost},              // cannot_connect_now
    {"08", kStatusSessionLost},                 // connection_exception
};

}  // namespace

int16_t status_for_sqlstate(std::string_view s) {
  if (s.size() != 5) return 0;
  // Two passes let an exact code win over its class wherever the entries stand. "08006" has no
  // exact entry and gets kStatusSessionLost through "08"; "42703" matches neither way and gives 0.
  for (const Entry& e : kTable)
    if (e.code.size() == 5 && e.code == s) return e.status;
  for (const Entry& e : kTable)
    if (e.code.size() == 2 && s.substr(0, 2) == e.code) return e.status;
  return 0;
}

int16_t failure_status(const pg_conn* conn, const pg_result* result) {
  // The SQLSTATE comes before the connection state, so a specific cause is kept even if the
  // connection is gone too. Since 0 means no match, no entry may map to 0.
  if (int16_t s = status_for_sqlstate(pq::sqlstate(result))) return s;
  // Null must be ruled out before the connection is asked for its state.
  if (!conn) return rec::B_FILE_NOT_OPEN;
  if (!pq::connected(conn)) return kStatusSessionLost;
  return rec::B_IO_ERROR;
}

// Also true when the table itself gave kStatusSessionLost, as for "57P01".
bool server_unreachable(int16_t status) { return status == rec::B_FILE_NOT_OPEN || status == kStatusSessionLost; }

}  // namespace dbms
