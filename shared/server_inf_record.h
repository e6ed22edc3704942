// The hosted service's server table as YORB32 keeps it in its process-wide
// section: three parts of four groups each, 1,664 bytes, NUL-terminated
// texts (dotted IPv4 addresses may hold '?' in place of a number).
#pragma once
#include <cstddef>

#pragma pack(push, 1)
struct ServerGroupA {  // 134 bytes
  char ServerName[51];
  char HostName[51];
  char Address1[16];
  char Address2[16];
};

struct ServerGroup {  // 141 bytes; parts B and C
  char ServerName[51];
  char HostName[51];
  char ShortText[7];  // two digits or question marks
  char Address1[16];
  char Address2[16];
};

struct ServerInfRecord {
  ServerGroupA PartA[4];
  ServerGroup PartB[4];
  ServerGroup PartC[4];
};
#pragma pack(pop)

static_assert(sizeof(ServerGroupA) == 134);
static_assert(sizeof(ServerGroup) == 141);
static_assert(offsetof(ServerGroup, ShortText) == 102);
static_assert(offsetof(ServerGroup, Address1) == 109);
static_assert(offsetof(ServerInfRecord, PartB) == 536);
static_assert(offsetof(ServerInfRecord, PartC) == 1100);
static_assert(sizeof(ServerInfRecord) == 1664);
