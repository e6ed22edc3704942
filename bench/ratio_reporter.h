// The console reporter of the benchmark programs, keeping each benchmark's
// time per iteration so that main() can print the ratios side by side.
#pragma once
#include <benchmark/benchmark.h>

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
  // The time of the benchmark of this name (options after a '/' ignored),
  // in its own unit; 0 when it did not run.
  double time_of(const std::string& name) const {
    for (const auto& [full, t] : m_times)
      if (full.substr(0, full.find('/')) == name) return t;
    return 0;
  }

 private:
  std::map<std::string, double> m_times;
};

}  // namespace bench
