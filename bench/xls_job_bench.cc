// Spreadsheet jobs through Tabulo32XlsCreate beside their baselines:
//
// - 20,000 rows x 20 columns (values, a bottom border on column A, a red
//   font on column B) beside openpyxl writing the same cells and styles
//   (goal: <= 0.5). The layout has no formula, as openpyxl computes none;
//   the same job on a layout whose pages keep a SUM footer, whose results
//   LibreOffice computes before the save, is shown beside it.
// - Printing a 2,000-row result (the PDF made by LibreOffice Calc and
//   handed to a folder printer) beside LibreOffice converting the same
//   workbook to PDF by itself (goal: <= 1.2), in alternating pairs, and
//   what the print step takes beyond the conversion.
// - The peak memory of jobs with styles of 20,000, 100,000 and 200,000
//   rows x 20 columns and 1,000,000 rows x 2, each in a process of its own
//   (goal: 200,000 x 20 within 1 GB, growing no faster than the cells),
//   beside openpyxl's peak and time for the 200,000 rows.
// - What printing a result of 20,000 and 200,000 rows x 20 holds while the
//   office program converts it (read by a stand-in program that then
//   writes a 64 MB PDF) and its peak, each in a process of its own.
// - The peak memory of jobs repeating one style record 200,000 and
//   1,000,000 times on one range, beside the same job without them (goal:
//   flat).
//
// - 20,000 pages of 4 rows of a layout whose one colouring rule covers
//   C3:C4 and C3:C65536, in CPU seconds of the run (goal: the tall rule within
//   twice the short one's).
//
// The machine's load and cores are printed beside the ratios: the office
// program's start-up dominates the print path and suffers most from a
// busy machine.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>
#include <string>
#include <thread>
#include <vector>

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

constexpr int kRows = 20000, kColumns = 20, kPrintRows = 2000, kPrintColumns = 10, kBigRows = 200000;

std::map<std::string, std::string> g_load_after;  // benchmark -> the load when it ended

std::string tool(const std::string& args) { return testsupport::run_sheet_tool(args); }

// The job file's rows first to last: every cell a DAT record, the styles
// as CBO/CBS and CFO; with `keep_footers`, column A of each page's last row
// (the layout's SUM footer) gets no value.
std::string job_rows(int first, int last, int columns, bool keep_footers = false) {
  std::string s;
  char line[128];
  for (int r = first; r <= last; ++r) {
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

std::string job_text(int rows, int columns, bool keep_footers = false) {
  return job_rows(1, rows, columns, keep_footers);
}

// A job file of many rows, written in pieces: the benchmark process stays
// small before it forks the run it measures.
void write_job(const stdfs::path& file, int rows, int columns) {
  std::ofstream out(file, std::ios::binary);
  for (int first = 1; first <= rows; first += 1000) out << job_rows(first, std::min(rows, first + 999), columns);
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
    // The office program's profiles of this run, warmed by the first use;
    // its caches and settings stay out of the user's home.
    setenv("XDG_CACHE_HOME", (m_drives.root() / "cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_drives.root() / "config").c_str(), 1);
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
  g_load_after["Tabulo32Job/" + std::to_string(state.range(0)) + "/" + std::to_string(state.range(1))] =
      bench::machine_load();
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
  g_load_after["OpenpyxlWrite"] = bench::machine_load();
  stdfs::remove(out);
}
BENCHMARK(OpenpyxlWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Peak resident memory of whole jobs with styles, each run in a child
// process of its own (getrusage of the child), growing from 20,000 to
// 200,000 rows of 20 columns, beside openpyxl writing the 200,000 rows.
struct PeakFigures {
  int rows = 0, columns = 0;
  long peak_kb = -1;  // -1: the run failed or showed a message
  double ms = 0;
  long before_kb = 0;  // the benchmark process when it forked
};
std::vector<PeakFigures> g_peaks;
struct OpenpyxlPeak {
  double ms = 0;
  long peak_kb = -1;
} g_openpyxl_peak;

long resident_kb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

double now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// `write` makes the job file.
template <class Write>
PeakFigures job_peak(int rows, int columns, Write write) {
  JobPlace place;
  tool("layout '" + (place.folder() / "OUT.lay").string() + "' 10 " + std::to_string(columns) + " noformula");
  write(place.folder() / "OUT.txt");
  PeakFigures f;
  f.rows = rows;
  f.columns = columns;
  f.before_kb = resident_kb();
  const double start = now_ms();
  pid_t pid = fork();
  if (pid == 0) {
    XlsJob j = place.job(1, columns);
    Tabulo32XlsCreate(0, "bench", &j);
    _exit(place.quiet() ? 0 : 1);
  }
  int status = 0;
  rusage usage{};
  if (pid > 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)
    f.peak_kb = usage.ru_maxrss;
  f.ms = now_ms() - start;
  return f;
}

void JobMemory(benchmark::State& state) {
  for (auto _ : state) {
    g_peaks.clear();
    // A dealer's whole parts list: a million rows of two columns.
    for (auto [rows, columns] : {std::pair{20000, kColumns}, {100000, kColumns}, {1000000, 2}, {kBigRows, kColumns}}) {
      g_peaks.push_back(job_peak(rows, columns, [&](const stdfs::path& f) { write_job(f, rows, columns); }));
      if (g_peaks.back().peak_kb < 0) state.SkipWithError("a job failed");
    }
    std::string out = (stdfs::temp_directory_path() / ("openpyxl-peak-" + std::to_string(::getpid()) + ".xlsx")).string();
    std::string said = tool("bench '" + out + "' " + std::to_string(kBigRows) + " " + std::to_string(kColumns));
    stdfs::remove(out);
    char* rest = nullptr;
    g_openpyxl_peak.ms = std::strtod(said.c_str(), &rest) * 1e3;
    g_openpyxl_peak.peak_kb = std::strtol(rest, nullptr, 10);
    state.SetIterationTime(g_peaks.back().ms / 1e3);
  }
  g_load_after["JobMemory"] = bench::machine_load();
}
BENCHMARK(JobMemory)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// One range of 10 x 20 cells given a border, then the same style record
// repeated: each repetition must reuse the cells' formats.
std::vector<std::pair<int, PeakFigures>> g_style_peaks;  // repetitions, figures

void RepeatedStyleMemory(benchmark::State& state) {
  for (auto _ : state) {
    g_style_peaks.clear();
    for (int lines : {0, 200000, 1000000}) {
      auto f = job_peak(10, kColumns, [&](const stdfs::path& file) {
        std::ofstream out(file, std::ios::binary);
        out << "DAT,1,1,1\t\r\nCBO,1,1,10,20,9\t\r\n";
        for (int n = 0; n < lines; ++n) out << (n % 2 ? "CBS,1,1,10,20,1\t\r\n" : "CBS,1,1,10,20,-4115\t\r\n");
      });
      if (f.peak_kb < 0) state.SkipWithError("a job failed");
      g_style_peaks.push_back({lines, f});
    }
    state.SetIterationTime(g_style_peaks.back().second.ms / 1e3);
  }
}
BENCHMARK(RepeatedStyleMemory)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Printing a large result: what the printing process holds during the
// conversion, and its peak.
struct PrintMemoryFigures {
  int rows = 0;
  long during_kb = -1, peak_kb = -1;
  double ms = 0;
};
std::vector<PrintMemoryFigures> g_print_memory;

// Runs `work` in a child process; its peak resident kB, -1 on failure.
template <class Work>
long child_peak_kb(Work work) {
  pid_t pid = fork();
  if (pid == 0) _exit(work() ? 0 : 1);
  int status = 0;
  rusage usage{};
  if (pid > 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)
    return usage.ru_maxrss;
  return -1;
}

void PrintMemory(benchmark::State& state) {
  for (auto _ : state) {
    g_print_memory.clear();
    for (int rows : {20000, kBigRows}) {
      JobPlace place;
      tool("layout '" + (place.folder() / "OUT.lay").string() + "' 10 " + std::to_string(kColumns) + " noformula");
      write_job(place.folder() / "OUT.txt", rows, kColumns);
      if (child_peak_kb([&] {
            XlsJob j = place.job(1, kColumns);
            Tabulo32XlsCreate(0, "bench", &j);
            return place.quiet();
          }) < 0)
        state.SkipWithError("the job failed");
      const stdfs::path bin = place.root() / "bin", record = place.root() / "held";
      stdfs::create_directories(bin);
      std::ofstream(bin / "soffice") << "#!/bin/sh\ngrep VmRSS /proc/$PPID/status > '" << record.string()
                                     << "'\nwhile [ $# -gt 1 ]; do [ \"$1\" = --outdir ] && out=$2; shift; done\n"
                                        "pdf=\"$out/$(basename \"$1\" .xlsx).pdf\"\nprintf '%%PDF-1.4\\n' > \"$pdf\"\n"
                                        "head -c 67108864 /dev/zero >> \"$pdf\"\n";
      stdfs::permissions(bin / "soffice", stdfs::perms::owner_all);
      const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
      setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
      PrintMemoryFigures f;
      f.rows = rows;
      const double start = now_ms();
      f.peak_kb = child_peak_kb([&] {
        XlsJob j = place.job(1, kColumns);
        j.UseLayout = 0;
        j.PrintAfter = 1;
        j.SheetNo = 1;
        Tabulo32XlsCreate(0, "bench", &j);
        return place.quiet();
      });
      f.ms = now_ms() - start;
      setenv("PATH", path.c_str(), 1);
      std::ifstream held(record);
      std::string word;
      held >> word >> f.during_kb;
      if (f.peak_kb < 0 || f.during_kb <= 0) state.SkipWithError("the print failed");
      g_print_memory.push_back(f);
    }
    state.SetIterationTime(g_print_memory.back().ms / 1e3);
  }
}
BENCHMARK(PrintMemory)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// A 2,000-row result, made once by a job.
void make_print_result(JobPlace& place) {
  std::string layout = (place.folder() / "OUT.lay").string();
  tool("layout '" + layout + "' 10 " + std::to_string(kPrintColumns));
  std::ofstream(place.folder() / "OUT.txt", std::ios::binary) << job_text(kPrintRows, kPrintColumns);
  XlsJob j = place.job(1, kPrintColumns);
  Tabulo32XlsCreate(0, "bench", &j);
}

// Elapsed milliseconds of `work`.
template <class Work>
double elapsed_ms(Work&& work) {
  const double start = now_ms();
  work();
  return now_ms() - start;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The print path's figures, for the summary.
struct PrintFigures {
  double ours = 0, alone = 0, beyond = 0;
  std::string load_before, load_after;
} g_print;

// The print step on that result beside LibreOffice converting the same
// workbook to PDF by itself, in pairs whose order alternates, so that both
// see the same load; the medians are compared. A first, untimed round
// warms the office program's profile of each. Then the print step once
// more with a stand-in office program that only copies a PDF made before:
// what the step adds to the conversion itself.
void PrintPath(benchmark::State& state) {
  constexpr int kPairs = 5;
  JobPlace place;
  make_print_result(place);
  const stdfs::path result = place.folder() / "OUT.xlsx";
  const stdfs::path out = place.root() / "alone";
  stdfs::create_directories(out);
  const std::string profile = "file://" + (place.root() / "alone-profile").string();
  auto print_step = [&] {
    XlsJob j = place.job(1, kPrintColumns);
    j.UseLayout = 0;
    j.PrintAfter = 1;
    j.SheetNo = 1;
    Tabulo32XlsCreate(0, "bench", &j);
  };
  auto alone = [&] {
    auto p = platform::proc::Process::start({"soffice", "-env:UserInstallation=" + profile, "--headless", "--norestore",
                                             "--nolockcheck", "--nodefault", "--nologo", "--convert-to", "pdf",
                                             "--outdir", out.string(), result.string()},
                                            nullptr, {.folder = "", .quiet = true});
    if (!p || p->wait() != 0) state.SkipWithError("soffice failed");
  };
  int prints = 0;
  for (auto _ : state) {
    g_print.load_before = bench::machine_load();
    print_step();
    alone();
    ++prints;
    std::vector<double> ours, theirs;
    for (int n = 0; n < kPairs; ++n, ++prints) {
      if (n % 2) theirs.push_back(elapsed_ms(alone));
      ours.push_back(elapsed_ms(print_step));
      if (n % 2 == 0) theirs.push_back(elapsed_ms(alone));
    }
    g_print.load_after = bench::machine_load();
    // The stand-in: copies the PDF made above to where the step looks.
    const stdfs::path bin = place.root() / "bin";
    stdfs::create_directories(bin);
    std::ofstream(bin / "soffice") << "#!/bin/sh\nwhile [ $# -gt 1 ]; do [ \"$1\" = --outdir ] && out=$2; shift; done\n"
                                      "cp '" << (out / "OUT.pdf").string() << "' \"$out/$(basename \"$1\" .xlsx).pdf\"\n";
    stdfs::permissions(bin / "soffice", stdfs::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    std::vector<double> beyond;
    for (int n = 0; n < kPairs; ++n, ++prints) beyond.push_back(elapsed_ms(print_step));
    setenv("PATH", path.c_str(), 1);
    g_print.ours = median(ours);
    g_print.alone = median(theirs);
    g_print.beyond = median(beyond);
    state.SetIterationTime(g_print.ours / 1e3);
  }
  size_t printed = 0;
  for (const auto& f : stdfs::directory_iterator(*platform::fs::to_native("C:\\PRINTOUT"))) printed += f.is_regular_file();
  if (static_cast<int>(printed) != prints) state.SkipWithError("a print is missing");
  if (!place.quiet()) state.SkipWithError("the run showed a message");
}
BENCHMARK(PrintPath)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

// Page copies of a layout with one rule: on C3:C4 (state.range(0) 0) or
// on C3:C65536 (1). Finding the rules near each page must not pass over
// the copies a tall rule's rows reach.
constexpr int kRulePages = 20000, kRulePageRows = 4;
std::map<int, double> g_rule_cpu_ms;  // by state.range(0)

double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void TallRulePages(benchmark::State& state) {
  JobPlace place;
  const std::string layout = (place.folder() / "layout.xlsx").string();
  tool("layout '" + layout + "' " + std::to_string(kRulePageRows) + " 4 noformula rule=" +
       (state.range(0) ? "C3:C65536" : "C3:C4"));
  std::string job;
  for (int p = 0; p < kRulePages; ++p) job += "DAT," + std::to_string(p * kRulePageRows + 1) + ",1,x\t\r\n";
  XlsJob j = place.job(1, 4);
  j.PageRows = kRulePageRows;
  auto prepare = [&] {
    stdfs::copy_file(layout, place.folder() / "OUT.lay", stdfs::copy_options::overwrite_existing);
    std::ofstream(place.folder() / "OUT.txt", std::ios::binary) << job;
  };
  // Once unmeasured: the first run of a process pays for its warming up.
  prepare();
  Tabulo32XlsCreate(0, "bench", &j);
  for (auto _ : state) {
    prepare();
    const double before = process_cpu_ms();
    Tabulo32XlsCreate(0, "bench", &j);
    g_rule_cpu_ms[static_cast<int>(state.range(0))] = process_cpu_ms() - before;
    state.SetIterationTime(g_rule_cpu_ms[static_cast<int>(state.range(0))] / 1e3);
  }
  g_load_after["TallRulePages"] = bench::machine_load();
  if (!place.quiet()) state.SkipWithError("the run showed a message");
}
BENCHMARK(TallRulePages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%s\n", bench::machine_load().c_str());
  if (double base = reporter.time_of("OpenpyxlWrite"); base > 0) {
    std::printf("\n%-44s %9s %9s %6s  %s\n", "20,000 x 20 cells with styles", "ms", "openpyxl", "ratio",
                "machine when it ended");
    const std::pair<const char*, const char*> runs[] = {
        {"Tabulo32Job/1/0", "page mode 1 (goal <= 0.5)"},
        {"Tabulo32Job/0/0", "page mode 0 (goal <= 0.5)"},
        {"Tabulo32Job/1/1", "page mode 1, 2,000 SUM footers computed"}};
    for (const auto& [name, what] : runs)
      if (double ours = reporter.time_of(std::string(name) + "/iterations:3"); ours > 0)
        std::printf("%-44s %9.1f %9.1f %6.2f  %s\n", what, ours, base, ours / base, g_load_after[name].c_str());
    std::printf("%-44s %9s %9.1f %6s  %s\n", "openpyxl", "", base, "", g_load_after["OpenpyxlWrite"].c_str());
  }
  if (!g_peaks.empty()) {
    std::printf("\n%-44s %9s %9s %9s %9s\n", "peak memory of a job with styles", "ms", "peak MB", "B/cell",
                "goal MB");
    for (const auto& f : g_peaks)
      std::printf("%-44s %9.1f %9.1f %9.1f %9s\n",
                  (std::to_string(f.rows) + " rows x " + std::to_string(f.columns)).c_str(), f.ms,
                  f.peak_kb / 1024.0, f.peak_kb * 1024.0 / (double(f.rows) * f.columns),
                  f.rows == kBigRows ? "1024" : "");
    std::printf("%-44s %9.1f %9.1f %9.1f\n", ("openpyxl, " + std::to_string(kBigRows) + " rows x 20").c_str(),
                g_openpyxl_peak.ms, g_openpyxl_peak.peak_kb / 1024.0,
                g_openpyxl_peak.peak_kb * 1024.0 / (double(kBigRows) * kColumns));
    const PeakFigures& big = g_peaks.back();
    if (g_openpyxl_peak.ms > 0 && big.peak_kb > 0)
      std::printf("%d rows: time ratio %.2f (goal <= 0.5), peak ratio %.2f (goal <= 0.5); benchmark process %.1f MB "
                  "when it forked\n%s\n",
                  kBigRows, big.ms / g_openpyxl_peak.ms, double(big.peak_kb) / g_openpyxl_peak.peak_kb,
                  big.before_kb / 1024.0, g_load_after["JobMemory"].c_str());
  }
  if (!g_style_peaks.empty()) {
    std::printf("\n%-44s %9s %9s %9s\n", "one range, a style record repeated", "ms", "peak MB", "ratio");
    const double base = g_style_peaks.front().second.peak_kb;
    for (const auto& [lines, f] : g_style_peaks)
      std::printf("%-44s %9.1f %9.1f %9.2f\n", (std::to_string(lines) + " CBS lines").c_str(), f.ms, f.peak_kb / 1024.0,
                  base > 0 ? f.peak_kb / base : 0.0);
    std::printf("(goal: flat, ratio near 1)\n");
  }
  if (!g_print_memory.empty()) {
    std::printf("\n%-44s %9s %9s %9s\n", "printing a result (stand-in office program)", "ms", "held MB", "peak MB");
    for (const auto& f : g_print_memory)
      std::printf("%-44s %9.1f %9.1f %9.1f\n", (std::to_string(f.rows) + " rows x 20, 64 MB PDF").c_str(), f.ms,
                  f.during_kb / 1024.0, f.peak_kb / 1024.0);
    std::printf("(held: while the office program converts; the book is let go before)\n");
  }
  if (g_print.ours > 0 && g_print.alone > 0) {
    std::printf("\n%-44s %9s %9s %6s\n", "printing a 2,000-row result (medians of 5)", "ms", "soffice", "ratio");
    std::printf("%-44s %9.1f %9.1f %6.2f\n", "print step (goal <= 1.2)", g_print.ours, g_print.alone,
                g_print.ours / g_print.alone);
    std::printf("%-44s %9.1f\n", "of it beyond the conversion", g_print.beyond);
    std::printf("machine before: %s\nmachine after:  %s\n", g_print.load_before.c_str(), g_print.load_after.c_str());
  }
  if (g_rule_cpu_ms.size() == 2) {
    std::printf("\n%-44s %9s %6s\n", "20,000 pages of a layout with one rule", "CPU ms", "ratio");
    std::printf("%-44s %9.1f\n", "rule on C3:C4", g_rule_cpu_ms[0]);
    std::printf("%-44s %9.1f %6.2f  (goal <= 2)\n", "rule on C3:C65536", g_rule_cpu_ms[1], g_rule_cpu_ms[1] / g_rule_cpu_ms[0]);
    std::printf("%s\n", g_load_after["TallRulePages"].c_str());
  }
  benchmark::Shutdown();
  return 0;
}
