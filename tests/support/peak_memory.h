// The resident memory peak of this process, reset on demand, for tests that
// bound what an operation may hold at once.
#pragma once
#include <fstream>
#include <string>

namespace testsupport {

// Starts a new peak at the present resident size.
inline void reset_peak_memory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The peak since the last reset, in kB (-1 when unknown).
inline long peak_memory_kb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

}  // namespace testsupport
