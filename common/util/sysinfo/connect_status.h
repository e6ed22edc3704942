// How the machine is connected to the internet. This platform has no
// dial-up networking: the connection kinds are the local network and a
// proxy, and the dial-up fields are only ever cleared.
#pragma once
#include <cstddef>

#include "platform/win/types.h"
#include "shared/export.h"

#pragma pack(push, 1)
struct ConnectStatusRecord {
  BYTE Connected;              // 1 connected, else 0
  char Kinds[100];             // 10-character words, NUL-terminated
  BYTE PhoneBookEntry[2088];   // the dial-up phone-book entry
  char AccessPoint[13];        // place name of the dial-up access point
};
#pragma pack(pop)
static_assert(sizeof(ConnectStatusRecord) == 2202);
static_assert(offsetof(ConnectStatusRecord, Kinds) == 1);
static_assert(offsetof(ConnectStatusRecord, PhoneBookEntry) == 101);
static_assert(offsetof(ConnectStatusRecord, AccessPoint) == 2189);

// Fills the record: the connected byte; the kinds "MODEM     ", "LAN       ",
// "PROXY     ", "MODEM_BUSY" for each way the machine is connected, or
// "fault     " when it is not; the phone-book entry's country identifier,
// country code, area code and local number and the access point cleared.
// Returns the connected byte. Owner and caption are not used.
YORB_EXPORT BYTE GetInternetConnectStatus(HWND owner, const char* caption, ConnectStatusRecord* status);
