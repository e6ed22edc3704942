// The console report of Google Benchmark that also keeps each benchmark's
// time per iteration, so that a program can print its ratios afterwards.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (!r.error_occurred) m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // The time of the benchmark of this name; a name without its options
  // (what follows a '/') finds the run with them. 0 when it did not run.
  double time_of(const std::string& name) const {
    if (auto it = m_times.find(name); it != m_times.end()) return it->second;
    for (const auto& [full, t] : m_times)
      if (full.substr(0, full.find('/')) == name) return t;
    return 0;
  }
  // One line per name: its time over the baseline's.
  void print_ratios(const char* title, const std::string& baseline, const std::vector<std::string>& names) const {
    double base = time_of(baseline);
    if (base <= 0) return;
    std::printf("\n%-28s %10s\n", title, "ratio");
    for (const auto& name : names)
      if (double t = time_of(name); t > 0) std::printf("%-28s %10.2f\n", name.c_str(), t / base);
  }

 private:
  std::map<std::string, double> m_times;
};

}  // namespace bench
