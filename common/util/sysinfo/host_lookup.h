// The local host name and IPv4 host look-ups by name and by address.
#pragma once
#include <cstddef>

#include "platform/win/types.h"
#include "shared/export.h"

#pragma pack(push, 1)
// One host as the look-ups report it.
struct HostEntryRecord {
  char HostName[255];  // official name, at most 254 characters
  char Alias[255];     // first alias, empty when none
  WORD AddrType;       // address family (2: IPv4)
  WORD AddrLength;     // bytes per address (4)
  BYTE Addr[4];        // first address, first octet first
};
#pragma pack(pop)
static_assert(sizeof(HostEntryRecord) == 518);
static_assert(offsetof(HostEntryRecord, Alias) == 255);
static_assert(offsetof(HostEntryRecord, AddrType) == 510);
static_assert(offsetof(HostEntryRecord, AddrLength) == 512);
static_assert(offsetof(HostEntryRecord, Addr) == 514);

// The local host name into `buf` (200 bytes). 0 on success, -1 on failure,
// which is also shown in a box captioned "GetHostName()".
YORB_EXPORT signed char GetHostName(HWND owner, const char* caption, char* buf);
// 0 found (the record filled), 1 not found (the record untouched).
YORB_EXPORT BYTE GetHostByName(HWND owner, const char* caption, const char* name, HostEntryRecord* entry);
// `address` holds the 4 bytes in network order as they lie in memory; an
// address of 0 is not looked up (1). The two reserved words are not used.
YORB_EXPORT BYTE GetHostByAddr(HWND owner, const char* caption, DWORD address, DWORD reserved1, DWORD reserved2,
                               HostEntryRecord* entry);
