// Whether a process still runs, robust against its id being reused: a
// process is named by its id together with the moment it started.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace platform::proc {

// When the process started, in clock ticks after boot (/proc's "starttime");
// nullopt when no such process runs (also when it has ended and waits to be
// reaped). Another process that later gets the same id has another start.
std::optional<uint64_t> process_start_time(pid_t pid);

// True when `pid` runs and started at `started`.
bool process_alive(pid_t pid, uint64_t started);

}  // namespace platform::proc
