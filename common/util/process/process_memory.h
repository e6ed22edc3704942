// The own process's memory counters.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"

#pragma pack(push, 1)
// The platform's process memory counters, each cut to 32 bits (a count
// beyond 4 GB reads as 0xFFFFFFFF).
struct ProcessMemoryRecord {
  DWORD cb;  // 40
  DWORD PageFaultCount;
  DWORD PeakWorkingSetSize;
  DWORD WorkingSetSize;
  DWORD QuotaPeakPagedPoolUsage;
  DWORD QuotaPagedPoolUsage;
  DWORD QuotaPeakNonPagedPoolUsage;
  DWORD QuotaNonPagedPoolUsage;
  DWORD PagefileUsage;
  DWORD PeakPagefileUsage;
};
#pragma pack(pop)
static_assert(sizeof(ProcessMemoryRecord) == 40);

// The counters of the calling process; the word is not used. All zero when
// they cannot be read (a line saying so goes to the standard output).
YORB_EXPORT ProcessMemoryRecord ProcessMemoryInfo(DWORD unused);
