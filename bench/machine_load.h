// The machine's state beside a benchmark's ratios: a figure measured on a
// busy machine is to be read as such.
#pragma once
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace benchload {

// "load 1.23 4.56 7.89 on 8 cores" (the 1, 5 and 15 minute averages).
inline std::string machine_load() {
  double one = 0, five = 0, fifteen = 0;
  std::ifstream("/proc/loadavg") >> one >> five >> fifteen;
  char text[96];
  std::snprintf(text, sizeof text, "load %.2f %.2f %.2f on %u cores", one, five, fifteen,
                std::thread::hardware_concurrency());
  return text;
}

}  // namespace benchload
