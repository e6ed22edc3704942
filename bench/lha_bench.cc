// The LHA archive command beside the lhasa tool: extracting a 50 MB archive
// of many files with UnlhaExecute against `lhasa x` on the same archive
// (goal: at most 1.2 times its time), and creating that archive with
// UnlhaExecute against `gzip -6` compressing the same files (goal: at most
// 1.5 times its time; lhasa reading it back is reported beside). lhasa is
// named itself: the `lha` alternative may be jlha on another machine. The
// machine's load and core count are printed with the ratios, since other
// work on the machine moves them.
//
// Memory: the peak resident memory that adding a 6-byte file to an archive
// of 2 GB (YORB_LHA_BENCH_BIG_MB sets another size) adds to the process,
// and that storing one 256 MB file adds: the archive and the file go
// through in pieces, so neither grows with their size.
#include <benchmark/benchmark.h>

#include <algorithm>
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
#include "tests/support/peak_memory.h"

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

constexpr size_t kPieceMB = 256;

// One 256 MB file of parts-list text, and links to it under eight names:
// storing them all makes an archive of 2 GB without 2 GB of sources.
void make_big_sources(size_t archive_mb) {
  static bool made = false;
  if (made) return;
  made = true;
  fsys::path dir = c() / "BIGSRC";
  fsys::create_directories(dir);
  {
    std::ofstream out(dir / "P0.DAT", std::ios::binary);
    const char* words[] = {"04465-33450 ", "ブレーキパッド ", "OIL FILTER ", "90915-YZZD2 ", "\r\n", "1,280 "};
    std::mt19937 gen(7);
    std::string block;
    while (block.size() < (1 << 20)) block += words[gen() % 6];
    block.resize(1 << 20);
    for (size_t i = 0; i < kPieceMB; ++i) {
      block[i % block.size()] = static_cast<char>(i);
      out << block;
    }
  }
  for (size_t i = 1; i < archive_mb / kPieceMB; ++i)
    fsys::create_hard_link(dir / "P0.DAT", dir / ("P" + std::to_string(i) + ".DAT"));
  std::ofstream(c() / "SMALL" / "NEW.TXT", std::ios::binary) << "added";
}

size_t big_archive_mb() {
  const char* v = std::getenv("YORB_LHA_BENCH_BIG_MB");
  size_t mb = v ? std::strtoul(v, nullptr, 10) : 2048;
  return std::max(mb, kPieceMB);
}

std::map<std::string, long> g_peak_kb;

void AddToLargeArchive(benchmark::State& state) {
  const size_t mb = big_archive_mb();
  fsys::create_directories(c() / "SMALL");
  make_big_sources(mb);
  if (!fsys::exists(c() / "HUGE.LZH") && !UnlhaExecute(0, "bench", "a -z C:\\HUGE.LZH C:\\BIGSRC\\ *.DAT")) {
    state.SkipWithError("making the large archive failed");
    return;
  }
  for (auto _ : state) {
    testsupport::reset_peak_memory();
    long base = testsupport::peak_memory_kb();
    if (!UnlhaExecute(0, "bench", "a C:\\HUGE.LZH C:\\SMALL\\ NEW.TXT")) state.SkipWithError("add failed");
    g_peak_kb["add"] = std::max(g_peak_kb["add"], testsupport::peak_memory_kb() - base);
    g_peak_kb["add whole"] = std::max(g_peak_kb["add whole"], testsupport::peak_memory_kb());
  }
  state.counters["archive_MB"] = static_cast<double>(fsys::file_size(c() / "HUGE.LZH") >> 20);
}

void StoreOneLargeFile(benchmark::State& state) {
  make_big_sources(big_archive_mb());
  for (auto _ : state) {
    state.PauseTiming();
    fsys::remove(c() / "ONE.LZH");
    state.ResumeTiming();
    testsupport::reset_peak_memory();
    long base = testsupport::peak_memory_kb();
    if (!UnlhaExecute(0, "bench", "a C:\\ONE.LZH C:\\BIGSRC\\ P0.DAT")) state.SkipWithError("store failed");
    g_peak_kb["store"] = std::max(g_peak_kb["store"], testsupport::peak_memory_kb() - base);
    g_peak_kb["store whole"] = std::max(g_peak_kb["store whole"], testsupport::peak_memory_kb());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPieceMB) << 20);
}

BENCHMARK(CreateUnlhaExecute)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(GzipSameBytes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LhasaReadBack)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ExtractUnlhaExecute)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ExtractLhasaCommand)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(AddToLargeArchive)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(StoreOneLargeFile)->Unit(benchmark::kMillisecond)->Iterations(1);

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
  // What the command added to the process, and the process's whole
  // resident peak while it ran.
  auto mb = [](long kb) { return static_cast<double>(kb) / 1024; };
  if (g_peak_kb.count("add"))
    std::printf("%-44s %7.1f MB added, %7.1f MB in all  (goal: some tens of MB, whatever the archive's size)\n",
                ("peak: a 6-byte file to a " + std::to_string(big_archive_mb()) + " MB archive").c_str(),
                mb(g_peak_kb["add"]), mb(g_peak_kb["add whole"]));
  if (g_peak_kb.count("store"))
    std::printf("%-44s %7.1f MB added, %7.1f MB in all\n", "peak: storing one 256 MB file (lh5)", mb(g_peak_kb["store"]),
                mb(g_peak_kb["store whole"]));
  std::printf("machine: %s\n", bench::machine_load().c_str());
  benchmark::Shutdown();
  return 0;
}
