// The running processes as /proc shows them, with their memory counters.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::proc {

// Counters of one process in bytes (page faults as a count), the nearest
// Linux figures to the platform's process memory counters:
// working set = resident size (VmRSS), its peak = VmHWM; page-file usage =
// private data (VmData), its peak = the peak virtual size (VmPeak). The
// paged and non-paged pool quotas have no counterpart and stay 0.
struct MemoryCounters {
  uint64_t page_faults = 0;  // minor + major
  uint64_t peak_working_set = 0;
  uint64_t working_set = 0;
  uint64_t peak_paged_pool = 0;
  uint64_t paged_pool = 0;
  uint64_t peak_nonpaged_pool = 0;
  uint64_t nonpaged_pool = 0;
  uint64_t pagefile_usage = 0;
  uint64_t peak_pagefile_usage = 0;
};

struct ProcessInfo {
  pid_t pid = 0;
  pid_t parent = 0;
  std::string name;  // the program's short name (comm)
  std::string exe;   // full path of the program; empty when not readable
  MemoryCounters memory;
};

// Every process, in ascending pid order. Processes that end during the
// walk are left out.
std::vector<ProcessInfo> list_processes();
std::optional<ProcessInfo> process_info(pid_t pid);
MemoryCounters own_memory();

}  // namespace platform::proc
