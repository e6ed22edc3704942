// Service addressing: a configured server name turned into the host and
// the database, FTP and HTTP ports to use; the service's server table;
// a plain IPv4 look-up.
#pragma once
#include <cstdint>

#include "shared/export.h"
#include "shared/host_port_record.h"
#include "shared/server_inf_record.h"

// The caller fills HostAlias; the rest is filled here. A name from the
// alias prefix + "01" to the prefix + "98" (byte order) is a service alias
// NN: host ServiceTargetHost, ports 50200+NN, 50100+NN, 50000+NN with the
// same numbers as text. Aliases 04, 08, 09 and 10 convert on any date, the
// others only after 2017-08-15. Every other name keeps itself with the
// ports 5432 (or the setting DatabasePort), 21 and 80. A record whose
// HostName already holds the service host (prefix + "00") is left as it is.
YORB_EXPORT void DomainPortConversion(HostPortRecord* record);

// Copies the 1,664-byte server table into `buffer`.
YORB_EXPORT void ServerInfGet(void* buffer);

// A pointer to one text of the server table inside the shared section, by
// field number (low 8 bits used), or null for a number without a field:
//   0-19    part C group k = n/5: server, host, -, address 1, address 2
//   100-119 part C group k: server, host, short text, then the two
//           addresses of group 3 of part C
//   50-69   part B group k: server, host, short text, then the two
//           addresses of group 3 of part B
YORB_EXPORT char* ServerInf(int32_t field);

// The first IPv4 address of a host name in network byte order (first
// number in the lowest byte); 127.0.0.1 for names holding "localhost" or
// the setting PartsServerName; 0 when it cannot be resolved (errno then
// holds the look-up's error code).
YORB_EXPORT uint32_t InternetConnectionCheck(const char* host);
