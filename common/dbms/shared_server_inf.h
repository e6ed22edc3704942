// YORB32's process-wide section: the check-interval state of the record
// layers and the service's server table. Every process that loads the
// library sees the same bytes; nothing locks them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "shared/date_record.h"
#include "shared/server_inf_record.h"

namespace dbms {

#pragma pack(push, 1)
struct SharedServerInf {
  TmRecord CheckTime;       // local time of the last interval test (month 1-12, full year)
  uint32_t CheckInterval;   // seconds; 0 until a program sets it
  ServerInfRecord ServerInf;
};
#pragma pack(pop)

static_assert(offsetof(SharedServerInf, CheckInterval) == 36);
static_assert(offsetof(SharedServerInf, ServerInf) == 40);
static_assert(sizeof(SharedServerInf) == 1704);

// The section, mapped on first use. The first use in a process also writes
// the server table from the setting ServerEndpointTable, as each load of
// the library does. When the section cannot be mapped, a private copy
// serves this process alone.
SharedServerInf& shared_server_inf();

// The setting's text into a record: 56 comma-separated fields in record
// order (part A: server, host, address, address per group; parts B and C:
// server, host, short text, address, address per group). Missing fields
// stay empty; a field longer than its slot is cut.
void parse_server_table(const char* text, ServerInfRecord* record);

}  // namespace dbms
