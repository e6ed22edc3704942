// The LHA archive command beside the lhasa tool: extracting a 50 MB archive
// of many files with UnlhaExecute against `lhasa x` on the same archive
// (goal: at most 1.2 times its time), and creating that archive with
// UnlhaExecute against `gzip -6` compressing the same files (goal: at most
// 1.5 times its time; lhasa reading it back is reported beside). lhasa is
// named itself: the `lha` alternative may be jlha on another machine. The
// machine's load and core count are printed with the ratios, since other
// work on the machine moves them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "bench/machine_load.h"
#include "bench/ratio_reporter.h"
#include "common/comm/lha.h"
#include "platform/fs/temp_drives.h"

namespace {

namespace fsys = std::filesystem;

constexpr int kFiles = 400;
constexpr size_t kFileBytes = 128 * 1024;  // 400 x 128 KiB = 50 MiB

platform::fs::TempDrives& drives() {
  static platform::fs::TempDrives d("C:fixed");
  return d;
}
fsys::path c() { return drives().folder('C'); }

// Files of parts-list text with some binary ones among them.
void make_sources() {
  static bool made = false;
  if (made) return;
  made = true;
  const char* words[] = {"04465-33450 ", "ブレーキパッド ", "OIL FILTER ", "90915-YZZD2 ", "\r\n", "トヨタ純正 ", "1,280 "};
  std::mt19937 gen(42);
  for (int i = 0; i < kFiles; ++i) {
    std::string data;
    if (i % 10 == 0) {
      data.resize(kFileBytes);
      for (auto& ch : data) ch = static_cast<char>(gen());
    } else {
      while (data.size() < kFileBytes) data += words[gen() % 7];
      data.resize(kFileBytes);
    }
    fsys::path p = c() / "SRC" / ("D" + std::to_string(i / 50)) / ("F" + std::to_string(i) + ".TXT");
    fsys::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << data;
  }
}

std::string quoted(const fsys::path& p) { return "'" + p.string() + "'"; }

void create_archive(const char* name) {
  fsys::remove(c() / name);
  std::string line = std::string("a -r C:\\") + name + " C:\\SRC\\ *.*";
  if (!UnlhaExecute(0, "bench", line.c_str())) std::abort();
}

void CreateUnlhaExecute(benchmark::State& state) {
  make_sources();
  for (auto _ : state) create_archive("NEW.LZH");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * kFileBytes);
}

void LhasaReadBack(benchmark::State& state) {
  make_sources();
  create_archive("NEW.LZH");
  std::string cmd = "lhasa tq " + quoted(c() / "NEW.LZH") + " >/dev/null";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("lhasa t failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * kFileBytes);
}

void GzipSameBytes(benchmark::State& state) {
  make_sources();
  std::string cmd = "gzip -6 -r -c " + quoted(c() / "SRC") + " >/dev/null";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("gzip failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * kFileBytes);
}

void ExtractUnlhaExecute(benchmark::State& state) {
  make_sources();
  if (!fsys::exists(c() / "BIG.LZH")) create_archive("BIG.LZH");
  for (auto _ : state) {
    state.PauseTiming();
    fsys::remove_all(c() / "OUT1");
    state.ResumeTiming();
    if (!UnlhaExecute(0, "bench", "x C:\\BIG.LZH C:\\OUT1\\")) state.SkipWithError("extract failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * kFileBytes);
}

void ExtractLhasaCommand(benchmark::State& state) {
  make_sources();
  if (!fsys::exists(c() / "BIG.LZH")) create_archive("BIG.LZH");
  fsys::path out = c() / "OUT2";
  std::string cmd = "cd " + quoted(out) + " && lhasa xq " + quoted(c() / "BIG.LZH") + " >/dev/null";
  for (auto _ : state) {
    state.PauseTiming();
    fsys::remove_all(out);
    fsys::create_directories(out);
    state.ResumeTiming();
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("lhasa x failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * kFileBytes);
}

BENCHMARK(CreateUnlhaExecute)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(GzipSameBytes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LhasaReadBack)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ExtractUnlhaExecute)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ExtractLhasaCommand)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double x_ours = reporter.time_of("ExtractUnlhaExecute"), x_lhasa = reporter.time_of("ExtractLhasaCommand");
  double a_ours = reporter.time_of("CreateUnlhaExecute"), t_lhasa = reporter.time_of("LhasaReadBack");
  double gzip = reporter.time_of("GzipSameBytes");
  std::printf("\n%-44s %10s %10s %8s\n", "50 MB, 400 files", "ours ms", "lhasa ms", "ratio");
  if (x_ours > 0 && x_lhasa > 0)
    std::printf("%-44s %10.1f %10.1f %8.2f  (goal <= 1.20)\n", "extract: UnlhaExecute x / lhasa x", x_ours, x_lhasa,
                x_ours / x_lhasa);
  if (a_ours > 0 && gzip > 0)
    std::printf("%-44s %10.1f %10.1f %8.2f  (goal <= 1.50)\n", "create: UnlhaExecute a / gzip -6 (gzip ms)", a_ours,
                gzip, a_ours / gzip);
  if (a_ours > 0 && t_lhasa > 0)
    std::printf("%-44s %10.1f %10.1f %8.2f  (reported)\n", "create: UnlhaExecute a / lhasa t reading it", a_ours, t_lhasa,
                a_ours / t_lhasa);
  std::printf("machine: %s\n", bench::machine_load().c_str());
  benchmark::Shutdown();
  return 0;
}
