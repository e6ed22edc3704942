// The console reporter of the benchmark programs, keeping each
// benchmark's time per iteration so that main() can print the ratios.
#pragma once
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace benchsupport {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (!r.error_occurred) m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // The time of the benchmark whose full name is or starts with `name`.
  double time_of(const std::string& name) const {
    if (auto it = m_times.find(name); it != m_times.end()) return it->second;
    for (const auto& [full, t] : m_times)
      if (full.rfind(name, 0) == 0) return t;
    return 0;
  }

 private:
  std::map<std::string, double> m_times;
};

}  // namespace benchsupport
