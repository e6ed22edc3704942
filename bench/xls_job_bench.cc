// A spreadsheet job of 10,000 rows x 10 columns (values, a bottom border on
// column A, a red font on column B) through Tabulo32XlsCreate, beside
// openpyxl writing the same cells and styles to a workbook. Prints the
// ratio (goal: <= 1.0).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "export/tabulo32.h"
#include "platform/fs/paths.h"
#include "platform/fs/temp_drives.h"
#include "platform/settings/settings.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/sheet_tool.h"
#include "bench/ratio_reporter.h"

namespace {

constexpr int kRows = 10000, kColumns = 10;

std::string tool(const std::string& args) { return testsupport::run_sheet_tool(args); }

// The job file: every cell a DAT record, the styles as CBO/CBS and CFO.
std::string job_text() {
  std::string s;
  char line[128];
  for (int r = 1; r <= kRows; ++r) {
    std::snprintf(line, sizeof line, "CBO,%d,1,%d,1,9\t\r\nCBS,%d,1,%d,1,1\t\r\nCFO,%d,2,3\t\r\n", r, r, r, r, r);
    s += line;
    for (int c = 1; c <= kColumns; ++c) {
      if (c % 2) std::snprintf(line, sizeof line, "DAT,%d,%d,%d\t\r\n", r, c, r * c);
      else std::snprintf(line, sizeof line, "DAT,%d,%d,品番%d\t\r\n", r, c, r);
      s += line;
    }
  }
  return s;
}

// state.range(0): the page mode; in mode 0 each row past the page adds a
// one-row detail block.
void Tabulo32Job(benchmark::State& state) {
  platform::fs::TempDrives drives("C:fixed");
  testsupport::ScriptedBoxes boxes(std::deque<int>(16, 1));
  platform::settings::set_override("XlsLayoutPassword", "");
  auto folder = *platform::fs::to_native("C:\\JOB");
  std::filesystem::create_directories(folder);
  std::string layout = (folder / "layout.xlsx").string();
  tool("layout '" + layout + "' 10 " + std::to_string(kColumns));
  const std::string job = job_text();
  XlsJob j{};
  std::snprintf(j.BasePath, sizeof j.BasePath, "C:\\JOB\\OUT");
  j.PageMode = static_cast<uint8_t>(state.range(0));
  j.HeaderRows = 2;
  j.PageRows = 10;
  j.Columns = kColumns;
  j.UseLayout = 1;
  j.BlockRows = 1;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(layout, folder / "OUT.lay", std::filesystem::copy_options::overwrite_existing);
    std::ofstream(folder / "OUT.txt", std::ios::binary) << job;
    state.ResumeTiming();
    Tabulo32XlsCreate(0, "bench", &j);
  }
  if (!boxes.shown().empty()) state.SkipWithError("the run showed a message");
  platform::settings::clear_overrides();
}
BENCHMARK(Tabulo32Job)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

// openpyxl's own time for the same cells, measured inside Python.
void OpenpyxlWrite(benchmark::State& state) {
  std::string out =
      (std::filesystem::temp_directory_path() / ("openpyxl-bench-" + std::to_string(::getpid()) + ".xlsx")).string();
  for (auto _ : state) {
    double seconds = std::atof(tool("bench '" + out + "' " + std::to_string(kRows) + " " + std::to_string(kColumns)).c_str());
    state.SetIterationTime(seconds);
  }
  std::filesystem::remove(out);
}
BENCHMARK(OpenpyxlWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);


}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double base = reporter.time_of("OpenpyxlWrite");
  if (base > 0) {
    std::printf("\n%-36s %10s %10s %8s\n", "10,000 x 10 cells with styles", "ms", "openpyxl", "ratio");
    for (const char* mode : {"1", "0"}) {
      double ours = reporter.time_of(std::string("Tabulo32Job/") + mode + "/iterations:3");
      if (ours > 0)
        std::printf("%-36s %10.1f %10.1f %8.2f\n", (std::string("Tabulo32XlsCreate, page mode ") + mode).c_str(), ours,
                    base, ours / base);
    }
  }
  benchmark::Shutdown();
  return 0;
}
