// Bank-transfer files: writing 100,000 transfer records (two request files
// of 50,000, the most a u16 row count allows being 65,535) and reading them
// back as results, beside the same bytes written with one buffered fwrite per
// record and read back with one fread per record. Prints the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/machine_load.h"
#include "common/comm/zengin_exports.h"
#include "platform/fs/temp_drives.h"
#include "tests/common/comm/zengin/zengin_fixture.h"

namespace {

constexpr size_t kRows = 50000;  // per file; two files

// Members initialise in declaration order, and folder is taken from drives, so drives has to stay
// above it. The constructor body then writes one request file from the finished table and keeps
// its contents, which gives the baseline the same bytes to write.
struct Setup {
  platform::fs::TempDrives drives{"C:fixed"};
  std::vector<ZenginTransferRow> table = zengintest::large_table(kRows);
  std::vector<ZenginTransferRow> back = std::vector<ZenginTransferRow>(kRows + 2);
  std::filesystem::path folder = drives.folder('C');
  std::string bytes;  // the request file, for the baseline
  Setup() {
    ZenginFormatOutput(0, "B", "C:\\", 1, 1, table.data(), kRows);
    std::FILE* f = std::fopen((folder / "KYFURI00000001").c_str(), "rb");
    bytes.resize(std::filesystem::file_size(folder / "KYFURI00000001"));
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
    std::fclose(f);
  }
};

// The function-local static is built on the first call only, and both benchmarks make that call
// before their timing loop, so preparing the table and the file is not measured.
Setup& setup() {
  static Setup s;
  return s;
}

void BM_Zengin_WriteAndReadBack(benchmark::State& state) {
  Setup& s = setup();
  for (auto _ : state) {
    for (uint32_t file_no : {1u, 2u}) {
      ZenginFormatOutput(0, "B", "C:\\", 1, file_no, s.table.data(), kRows);
      // The writer leaves a request file, while the reader is given a result file under another
      // name. Renaming turns one into the other without copying, and replaces a result of the same
      // number still there from an earlier iteration.
      std::filesystem::rename(s.folder / ("KYFURI0000000" + std::to_string(file_no)),
                              s.folder / ("KYFURI-R0000000" + std::to_string(file_no) + ".txt"));
      uint16_t rows = 0;
      ZenginFormatInput(0, "B", "C:\\", 1, file_no, s.back.data(), &rows);
      // The reader is expected to report one row fewer than were written, 49,999 for 50,000; any
      // other count marks the run as failed.
      if (rows != kRows - 1) state.SkipWithError("row count");
    }
  }
  state.SetItemsProcessed(state.iterations() * 2 * kRows);
}

void BM_Fwrite_WriteAndReadBack(benchmark::State& state) {
  Setup& s = setup();
  std::string path = (s.folder / "PLAIN").string();
  std::vector<char> record(120);
  for (auto _ : state) {
    for (int file = 0; file < 2; ++file) {
      std::FILE* f = std::fopen(path.c_str(), "wb");
      // Each call takes a full 120 bytes, so the loop relies on the length of bytes being a
      // multiple of 120.
      for (size_t at = 0; at < s.bytes.size(); at += 120) std::fwrite(s.bytes.data() + at, 1, 120, f);
      std::fclose(f);
      f = std::fopen(path.c_str(), "rb");
      size_t n = 0;
      while (std::fread(record.data(), 1, 120, f) == 120) ++n;
      std::fclose(f);
      // Uses the record count, so that the compiler cannot drop the counting as dead code.
      benchmark::DoNotOptimize(n);
    }
  }
  state.SetItemsProcessed(state.iterations() * 2 * kRows);
}

BENCHMARK(BM_Zengin_WriteAndReadBack)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Fwrite_WriteAndReadBack)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Prints each Zengin run beside its fwrite baseline.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Keeps the latest time for each side, matched by a part of the benchmark's name; renaming a
  // benchmark function must be followed here. Both are registered in milliseconds, so the two
  // times can be divided directly.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      std::string name = r.benchmark_name();
      double t = r.GetAdjustedRealTime();
      if (name.find("Zengin") != std::string::npos) m_ours = t;
      if (name.find("Fwrite") != std::string::npos) m_base = t;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // The baseline time stays 0 when a filter leaves that benchmark out, and then no ratio is
    // printed. With 30 ms against 24 ms the line shows 1.25x.
    if (m_base > 0)
      std::printf("\nwrite+read 2 x 50,000 records: ZenginFormatOutput/Input %.2f ms, fwrite/fread %.2f ms, ratio %.2fx (goal <= 1.5x)\n",
                  m_ours, m_base, m_ours / m_base);
  }

 private:
  double m_ours = 0, m_base = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("machine: %s\n", bench::machine_load().c_str());
  benchmark::Shutdown();
  return 0;
}
