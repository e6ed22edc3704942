// ProcessMemoryInfo from /proc/self.
#include "common/util/process/process_memory.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "common/util/runtime/last_error.h"
#include "platform/proc/process_list.h"

namespace {

// Copies this process's own memory figures into a record of DWORD fields. Each figure goes through
// clip, which holds larger values at 0xFFFFFFFF, so 5 GiB does not wrap round to 1 GiB.
DWORD clip(uint64_t v) { return static_cast<DWORD>(std::min<uint64_t>(v, 0xFFFFFFFFu)); }

}  // namespace

YORB_EXPORT ProcessMemoryRecord ProcessMemoryInfo(DWORD) {
  // Zeroed at the start, so the failure path returns a record whose cb is 0, which sets it apart
  // from a filled one.
  ProcessMemoryRecord r{};
  auto self = platform::proc::process_info(::getpid());
  if (!self) {
    yorb::runtime::set_last_error(yorb::runtime::ERROR_ACCESS_DENIED);
    std::printf("%lu:GetProcessMemoryInfo()関数のエラーです。\n",
                static_cast<unsigned long>(yorb::runtime::last_error()));
    return r;
  }
  const auto& m = self->memory;
  r.cb = sizeof r;
  r.PageFaultCount = clip(m.page_faults);
  r.PeakWorkingSetSize = clip(m.peak_working_set);
  r.WorkingSetSize = clip(m.working_set);
  r.QuotaPeakPagedPoolUsage = clip(m.peak_paged_pool);
  r.QuotaPagedPoolUsage = clip(m.paged_pool);
  r.QuotaPeakNonPagedPoolUsage = clip(m.peak_nonpaged_pool);
  r.QuotaNonPagedPoolUsage = clip(m.nonpaged_pool);
  r.PagefileUsage = clip(m.pagefile_usage);
  r.PeakPagefileUsage = clip(m.peak_pagefile_usage);
  return r;
}
