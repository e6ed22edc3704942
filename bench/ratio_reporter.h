// A console reporter that keeps each benchmark's real time per iteration,
// so that a program can print its ratios side by side after the run.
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
  // The time of the benchmark whose name starts with `name` ("Name" finds
  // "Name/iterations:5"); 0 when it did not run.
  double time_of(const std::string& name) const {
    auto it = m_times.lower_bound(name);
    return it != m_times.end() && it->first.compare(0, name.size(), name) == 0 ? it->second : 0;
  }

 private:
  std::map<std::string, double> m_times;
};

}  // namespace bench
