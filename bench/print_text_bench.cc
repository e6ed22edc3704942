// Control-code printing of text beside the machine's iconv: 1 MB of
// Shift-JIS text converted by PasThrStr into the pass-through spool file
// (ESC/P in kanji mode, every character framed, and the Shift-JIS printer
// with its kanji exchange), against iconv converting the same text to JIS
// (ISO-2022-JP) and writing it. Prints the ratios (goal: <= 1.5).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/machine_load.h"
#include "bench/ratio_reporter.h"
#include "common/print/mode_aware_calls.h"
#include "common/util/printer_settings/control_codes.h"

namespace {

constexpr size_t kTextBytes = 1 << 20;

// Lines a parts dealer prints: kanji, kana, full-width and plain letters,
// part numbers (no half-width kana: JIS text has none).
const std::string& text() {
  static const std::string all = [] {
    const char* samples[] = {"トヨタ純正　ブレーキパッド　フロント ",
                             "04465-33450 ",
                             "株式会社山田自動車商会　御中 ",
                             "ＯＩＬ　ＦＩＬＴＥＲ 90915-YZZD2 ",
                             "東京都千代田区丸の内１丁目１番１号 ",
                             "互換品番検索結果一覧表 ",
                             "鯵ヶ沢営業所　壷井様 "};
    std::string s;
    for (size_t i = 0; s.size() < kTextBytes; ++i) s += samples[i % std::size(samples)];
    return s;
  }();
  return all;
}

// A spool file emptied before each round.
class SpoolFile {
 public:
  SpoolFile() {
    char path[] = "/tmp/yorb-print-bench.XXXXXX";
    m_fd = ::mkstemp(path);
    ::unlink(path);
  }
  ~SpoolFile() { ::close(m_fd); }
  int fd() const { return m_fd; }
  void reset() {
    if (::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) != 0) std::perror("spool");
  }

 private:
  int m_fd = -1;
};

void control_codes(benchmark::State& state, int type, int char_mode) {
  SpoolFile spool;
  PrintContext pc{};
  pc.PrinterType = static_cast<uint8_t>(type);
  yorb::printer::fill_control_codes(pc);
  pc.PrintMode = 3;
  const uint8_t* slots[] = {&pc.Codes.CodeCharMode1.count, &pc.Codes.CodeCharMode2.count, &pc.Codes.CodeCharMode3.count,
                            &pc.Codes.CodeCharMode4.count};
  PasThrCon(&pc, slots[char_mode - 1]);
  pc.PrintMode = 2;
  pc.OutputFile = spool.fd();
  std::vector<char> buf(text().size() + 1);
  for (auto _ : state) {
    state.PauseTiming();
    spool.reset();
    std::memcpy(buf.data(), text().c_str(), text().size() + 1);
    state.ResumeTiming();
    PasThrStr(&pc, buf.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text().size()));
}

void EscpKanjiMode(benchmark::State& state) { control_codes(state, 2, 3); }
void ShiftJisPrinter(benchmark::State& state) { control_codes(state, 1, 1); }

void IconvToJis(benchmark::State& state) {
  SpoolFile out_file;
  iconv_t cd = iconv_open("ISO-2022-JP", "CP932");
  std::vector<char> out(4 * text().size() + 16);
  for (auto _ : state) {
    state.PauseTiming();
    out_file.reset();
    state.ResumeTiming();
    char* src = const_cast<char*>(text().data());
    size_t src_left = text().size();
    char* dst = out.data();
    size_t dst_left = out.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1) ||
        iconv(cd, nullptr, nullptr, &dst, &dst_left) == static_cast<size_t>(-1)) {
      state.SkipWithError("iconv failed");
      break;
    }
    size_t n = static_cast<size_t>(dst - out.data());
    if (::write(out_file.fd(), out.data(), n) != static_cast<ssize_t>(n)) state.SkipWithError("write failed");
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text().size()));
}

BENCHMARK(EscpKanjiMode)->Unit(benchmark::kMicrosecond);
BENCHMARK(ShiftJisPrinter)->Unit(benchmark::kMicrosecond);
BENCHMARK(IconvToJis)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios("over 1 MB, against iconv", "IconvToJis", {"EscpKanjiMode", "ShiftJisPrinter"});
  std::printf("machine: %s\n", bench::machine_load().c_str());
  benchmark::Shutdown();
  return 0;
}
