// The machine's load and core count, printed beside a benchmark's ratios,
// so that a figure taken on a busy machine is seen as such.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace bench {

// "load 1.20 0.90 0.80 on 8 cores" (/proc/loadavg: 1, 5 and 15 minutes).
inline std::string machine_load() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  long cores = sysconf(_SC_NPROCESSORS_ONLN);
  return "load " + one + " " + five + " " + fifteen + " on " + std::to_string(cores) + " cores";
}

}  // namespace bench
