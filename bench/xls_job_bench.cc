// Spreadsheet jobs through Tabulo32XlsCreate beside their baselines:
//
// - 20,000 rows x 20 columns (values, a bottom border on column A, a red
//   font on column B) beside openpyxl writing the same cells and styles
//   (goal: <= 0.5). The layout has no formula, as openpyxl computes none;
//   the same job on a layout whose pages keep a SUM footer, whose results
//   LibreOffice computes before the save, is shown beside it.
// - Printing a 2,000-row result (the PDF made by LibreOffice Calc and
//   handed to a folder printer) beside LibreOffice converting the same
//   workbook to PDF by itself (goal: <= 1.2).
//
// The machine's load and cores are printed with the ratios: the office
// program's start-up dominates the print path and suffers most from a
// busy machine.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "bench/machine_load.h"
#include "bench/ratio_reporter.h"
#include "export/tabulo32.h"
#include "platform/fs/paths.h"
#include "platform/fs/temp_drives.h"
#include "platform/profile/win_ini.h"
#include "platform/proc/spawn.h"
#include "platform/settings/settings.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/sheet_tool.h"

namespace {

namespace stdfs = std::filesystem;

constexpr int kRows = 20000, kColumns = 20, kPrintRows = 2000, kPrintColumns = 10;

std::string tool(const std::string& args) { return testsupport::run_sheet_tool(args); }

// The job file: every cell a DAT record, the styles as CBO/CBS and CFO;
// with `keep_footers`, column A of each page's last row (the layout's SUM
// footer) gets no value.
std::string job_text(int rows, int columns, bool keep_footers = false) {
  std::string s;
  char line[128];
  for (int r = 1; r <= rows; ++r) {
    std::snprintf(line, sizeof line, "CBO,%d,1,%d,1,9\t\r\nCBS,%d,1,%d,1,1\t\r\nCFO,%d,2,3\t\r\n", r, r, r, r, r);
    s += line;
    for (int c = 1; c <= columns; ++c) {
      if (keep_footers && c == 1 && r % 10 == 0) continue;
      if (c % 2) std::snprintf(line, sizeof line, "DAT,%d,%d,%d\t\r\n", r, c, r * c);
      else std::snprintf(line, sizeof line, "DAT,%d,%d,品番%d\t\r\n", r, c, r);
      s += line;
    }
  }
  return s;
}

// A job folder on a drive of its own, the settings and a folder printer.
class JobPlace {
 public:
  JobPlace() : m_drives("C:fixed"), m_boxes(std::deque<int>(16, 1)) {
    platform::settings::set_override("XlsLayoutPassword", "");
    m_folder = *platform::fs::to_native("C:\\JOB");
    stdfs::create_directories(m_folder);
    stdfs::create_directories(*platform::fs::to_native("C:\\WINDOWS"));
    stdfs::create_directories(*platform::fs::to_native("C:\\PRINTOUT"));
    platform::profile::declare_printer({"Sheets", "YPDF", "C:\\PRINTOUT\\"});
    platform::profile::set_default_printer("Sheets");
    // The office program's profiles of this run, warmed by the first use.
    setenv("XDG_CACHE_HOME", (m_drives.root() / "cache").c_str(), 1);
  }
  ~JobPlace() { platform::settings::clear_overrides(); }
  const stdfs::path& folder() const { return m_folder; }
  stdfs::path root() const { return m_drives.root(); }
  bool quiet() const { return m_boxes.shown().empty(); }

  XlsJob job(uint8_t mode, int columns) const {
    XlsJob j{};
    std::snprintf(j.BasePath, sizeof j.BasePath, "C:\\JOB\\OUT");
    j.PageMode = mode;
    j.HeaderRows = 2;
    j.PageRows = 10;
    j.Columns = static_cast<uint32_t>(columns);
    j.UseLayout = 1;
    j.BlockRows = 1;
    return j;
  }

 private:
  platform::fs::TempDrives m_drives;
  testsupport::ScriptedBoxes m_boxes;
  stdfs::path m_folder;
};

// state.range(0): the page mode (in mode 0 each row past the page adds a
// one-row detail block); state.range(1): 1 for the layout with formulas.
void Tabulo32Job(benchmark::State& state) {
  JobPlace place;
  std::string layout = (place.folder() / "layout.xlsx").string();
  tool("layout '" + layout + "' 10 " + std::to_string(kColumns) + (state.range(1) ? "" : " noformula"));
  const std::string job = job_text(kRows, kColumns, state.range(1) != 0);
  XlsJob j = place.job(static_cast<uint8_t>(state.range(0)), kColumns);
  for (auto _ : state) {
    state.PauseTiming();
    stdfs::copy_file(layout, place.folder() / "OUT.lay", stdfs::copy_options::overwrite_existing);
    std::ofstream(place.folder() / "OUT.txt", std::ios::binary) << job;
    state.ResumeTiming();
    Tabulo32XlsCreate(0, "bench", &j);
  }
  if (!place.quiet()) state.SkipWithError("the run showed a message");
}
BENCHMARK(Tabulo32Job)->Args({1, 0})->Args({0, 0})->Args({1, 1})->Unit(benchmark::kMillisecond)->Iterations(3);

// openpyxl's own time for the same cells, measured inside Python.
void OpenpyxlWrite(benchmark::State& state) {
  std::string out = (stdfs::temp_directory_path() / ("openpyxl-bench-" + std::to_string(::getpid()) + ".xlsx")).string();
  for (auto _ : state) {
    double seconds = std::atof(tool("bench '" + out + "' " + std::to_string(kRows) + " " + std::to_string(kColumns)).c_str());
    state.SetIterationTime(seconds);
  }
  stdfs::remove(out);
}
BENCHMARK(OpenpyxlWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// A 2,000-row result, made once by a job.
void make_print_result(JobPlace& place) {
  std::string layout = (place.folder() / "OUT.lay").string();
  tool("layout '" + layout + "' 10 " + std::to_string(kPrintColumns));
  std::ofstream(place.folder() / "OUT.txt", std::ios::binary) << job_text(kPrintRows, kPrintColumns);
  XlsJob j = place.job(1, kPrintColumns);
  Tabulo32XlsCreate(0, "bench", &j);
}

// The print step alone on that result (state.range(0) 0), or LibreOffice
// converting the same workbook to PDF by itself (1). A first, untimed
// round warms the office program's profile in both.
void PrintPath(benchmark::State& state) {
  JobPlace place;
  make_print_result(place);
  const stdfs::path result = place.folder() / "OUT.xlsx";
  const stdfs::path out = place.root() / "alone";
  stdfs::create_directories(out);
  const std::string profile = "file://" + (place.root() / "alone-profile").string();
  auto round = [&] {
    if (state.range(0) == 0) {
      XlsJob j = place.job(1, kPrintColumns);
      j.UseLayout = 0;
      j.PrintAfter = 1;
      j.SheetNo = 1;
      Tabulo32XlsCreate(0, "bench", &j);
    } else {
      auto p = platform::proc::Process::start({"soffice", "-env:UserInstallation=" + profile, "--headless", "--norestore",
                                               "--nolockcheck", "--nodefault", "--nologo", "--convert-to", "pdf",
                                               "--outdir", out.string(), result.string()},
                                              nullptr, {.folder = "", .quiet = true});
      if (!p || p->wait() != 0) state.SkipWithError("soffice failed");
    }
  };
  round();
  for (auto _ : state) round();
  size_t printed = 0;
  for (const auto& f : stdfs::directory_iterator(*platform::fs::to_native("C:\\PRINTOUT"))) printed += f.is_regular_file();
  if (state.range(0) == 0 && static_cast<int64_t>(printed) != state.iterations() + 1) state.SkipWithError("a print is missing");
  if (!place.quiet()) state.SkipWithError("the run showed a message");
}
BENCHMARK(PrintPath)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%s\n", bench::machine_load().c_str());
  if (double base = reporter.time_of("OpenpyxlWrite"); base > 0) {
    std::printf("\n%-48s %10s %10s %8s\n", "20,000 x 20 cells with styles", "ms", "openpyxl", "ratio");
    const std::pair<const char*, const char*> runs[] = {
        {"Tabulo32Job/1/0/iterations:3", "page mode 1 (goal <= 0.5)"},
        {"Tabulo32Job/0/0/iterations:3", "page mode 0 (goal <= 0.5)"},
        {"Tabulo32Job/1/1/iterations:3", "page mode 1, 2,000 SUM footers computed"}};
    for (const auto& [name, what] : runs)
      if (double ours = reporter.time_of(name); ours > 0)
        std::printf("%-48s %10.1f %10.1f %8.2f\n", what, ours, base, ours / base);
  }
  double print = reporter.time_of("PrintPath/0/iterations:3"), alone = reporter.time_of("PrintPath/1/iterations:3");
  if (print > 0 && alone > 0) {
    std::printf("\n%-48s %10s %10s %8s\n", "printing a 2,000-row result", "ms", "soffice", "ratio");
    std::printf("%-48s %10.1f %10.1f %8.2f\n", "print step (goal <= 1.2)", print, alone, print / alone);
  }
  benchmark::Shutdown();
  return 0;
}
