// Host and ports of one service connection: the caller names the server in
// HostAlias, DomainPortConversion fills the rest. Packed, 539 bytes.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct HostPortRecord {
  char HostAlias[256];  // server name as configured
  char HostName[256];   // host to connect to
  char DbPortText[7];
  uint16_t DbPort;
  char FtpPortText[7];
  uint16_t FtpPort;
  char HttpPortText[7];
  uint16_t HttpPort;
};
#pragma pack(pop)

static_assert(offsetof(HostPortRecord, HostName) == 256);
static_assert(offsetof(HostPortRecord, DbPortText) == 512);
static_assert(offsetof(HostPortRecord, DbPort) == 519);
static_assert(offsetof(HostPortRecord, FtpPortText) == 521);
static_assert(offsetof(HostPortRecord, FtpPort) == 528);
static_assert(offsetof(HostPortRecord, HttpPortText) == 530);
static_assert(offsetof(HostPortRecord, HttpPort) == 537);
static_assert(sizeof(HostPortRecord) == 539);
