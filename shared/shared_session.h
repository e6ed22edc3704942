// The product library's process-wide state: the login and server settings
// the suite's programs hand over, a few switches, the member code and the
// master-record picker's two name caches. Every process that loads the
// library sees the same bytes; nothing locks them. Texts are NUL-terminated
// Shift-JIS.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kLoginIdSize = 20;        // at most 19 characters
inline constexpr std::size_t kLoginPwSize = 22;        // at most 21 characters
inline constexpr std::size_t kVuskHostNameSize = 255;  // at most 254 characters
inline constexpr std::size_t kNameCacheSlots = 1000;   // slot 0 unused: 999 entries

#pragma pack(push, 1)
struct NameCacheEntry {
  uint16_t Code;
  char Name[49];
};

struct SharedSession {
  uint8_t AlreadySw;
  uint8_t ManagerSw;  // logged as "On " / "Off"
  uint8_t CorporationSw;
  uint8_t EnvironmentSw;  // 0: connection 1 local; 1: the reverse; non-zero: access log on
  char LoginID[kLoginIdSize];
  char VuskHostName[kVuskHostNameSize];  // "nothing": no server information
  uint8_t T020Sw;                        // also read and written as T040
  char LoginPW[kLoginPwSize];
  uint8_t T030Sw;       // 1: CarNameCache loaded
  uint8_t PartCacheSw;  // 1: PartNameCache loaded
  NameCacheEntry CarNameCache[kNameCacheSlots];
  uint16_t CarNameCount;
  NameCacheEntry PartNameCache[kNameCacheSlots];
  uint16_t PartNameCount;
  uint16_t MemberCode;
};
#pragma pack(pop)

static_assert(sizeof(NameCacheEntry) == 51);
static_assert(offsetof(SharedSession, LoginID) == 4);
static_assert(offsetof(SharedSession, VuskHostName) == 24);
static_assert(offsetof(SharedSession, T020Sw) == 279);
static_assert(offsetof(SharedSession, LoginPW) == 280);
static_assert(offsetof(SharedSession, T030Sw) == 302);
static_assert(offsetof(SharedSession, CarNameCache) == 304);
static_assert(offsetof(SharedSession, CarNameCount) == 51304);
static_assert(offsetof(SharedSession, PartNameCache) == 51306);
static_assert(offsetof(SharedSession, MemberCode) == 102308);
static_assert(sizeof(SharedSession) == 102310);
