// The Shift-JIS text kernel's hot paths beside the machine's iconv: the
// stored-text path (widen, pad, scramble) of every text field R77140 writes,
// and cnvSJIS2EUC, each over 1 MB of mixed text, against iconv converting
// the same bytes from CP932 to EUC-JP. Prints the ratios (goal: <= 1.0).
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/machine_load.h"
#include "bench/ratio_reporter.h"
#include "common/util/text/code_convert.h"
#include "common/util/text/stored_text.h"
#include "common/util/text/width.h"

namespace {

// 1 << 20 is 1,048,576 bytes, a lower bound: lines() stops at the first line that reaches it, so
// the text runs over by less than one line.
constexpr size_t kTextBytes = 1 << 20;
constexpr size_t kFieldChars = 40;  // a char(40) column

// Lines of the kind the product stores: half-width kana names, part
// numbers, kanji, full-width letters.
const std::vector<std::string>& lines() {
  static const std::vector<std::string> all = [] {
    const char* samples[] = {"ﾌﾞﾚｰｷﾊﾟｯﾄﾞ ﾌﾛﾝﾄ",
                             "04465-33450",
                             "トヨタ純正　ブレーキパッド",
                             "株式会社山田自動車商会",
                             "ｶﾌﾞｼｷｶﾞｲｼｬ ﾔﾏﾀﾞｼﾞﾄﾞｳｼｬ",
                             "ＯＩＬ　ＦＩＬＴＥＲ 90915-YZZD2",
                             "東京都千代田区丸の内1-1"};
    std::vector<std::string> v;
    size_t total = 0;
    for (size_t i = 0; total < kTextBytes; ++i) {
      v.emplace_back(samples[i % std::size(samples)]);
      // The extra 1 stands for the newline text() appends, so total ends equal to text().size().
      total += v.back().size() + 1;
    }
    return v;
  }();
  return all;
}

const std::string& text() {
  static const std::string all = [] {
    std::string s;
    for (const auto& l : lines()) s += l + "\n";
    return s;
  }();
  return all;
}

void StoredTextPath(benchmark::State& state) {
  // 2 * 40 + 1 = 81 bytes: forty two-byte characters and the terminator. A sample line must still
  // fit after SbcsDbcsMix has rewritten it in place.
  std::vector<char> field(2 * kFieldChars + 1), stored(2 * kFieldChars + 1);
  for (auto _ : state) {
    for (const auto& l : lines()) {
      // Each pass needs a fresh copy because the rewrite is in place. The + 1 brings the
      // terminator that strlen relies on below.
      std::memcpy(field.data(), l.c_str(), l.size() + 1);
      SbcsDbcsMix(field.data());
      size_t len = std::strlen(field.data());
      // Pads with 0x81 0x40, the Shift-JIS full-width space. A length of 44 takes 18 pairs to
      // reach 80; an odd length stops at 79, so a pair is never split and index 80 stays free for
      // the terminator.
      while (len + 2 <= 2 * kFieldChars) {
        field[len++] = '\x81';
        field[len++] = '\x40';
      }
      field[len] = '\0';
      Codeing(field.data(), stored.data());
      benchmark::DoNotOptimize(stored.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text().size()));
}

void SjisToEuc(benchmark::State& state) {
  // The conversion grows text in place: a half-width kana is one byte in Shift-JIS but two in
  // EUC-JP, hence double the size.
  std::vector<char> buf(2 * text().size() + 1);
  for (auto _ : state) {
    // Restores the Shift-JIS input that the previous pass overwrote; this copy is part of the
    // measured time.
    std::memcpy(buf.data(), text().c_str(), text().size() + 1);
    cnvSJIS2EUC(buf.data());
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text().size()));
}

void IconvCp932ToEucJp(benchmark::State& state) {
  iconv_t cd = iconv_open("EUC-JP", "CP932");
  std::vector<char> out(2 * text().size() + 1);
  for (auto _ : state) {
    // iconv advances both pointers and lowers both counts, so all four are set again on every
    // pass.
    char* src = const_cast<char*>(text().data());
    size_t src_left = text().size();
    char* dst = out.data();
    size_t dst_left = out.size();
    // Null buffers return the descriptor to its initial state, so no pass depends on the one
    // before.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1)) state.SkipWithError("iconv failed");
    benchmark::DoNotOptimize(out.data());
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text().size()));
}

BENCHMARK(StoredTextPath)->Unit(benchmark::kMicrosecond);
BENCHMARK(SjisToEuc)->Unit(benchmark::kMicrosecond);
BENCHMARK(IconvCp932ToEucJp)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The names must match the registered functions, and the times exist only once the run above has
  // filled the reporter.
  reporter.print_ratios("over 1 MB, against iconv", "IconvCp932ToEucJp", {"StoredTextPath", "SjisToEuc"});
  std::printf("machine: %s\n", bench::machine_load().c_str());
  benchmark::Shutdown();
  return 0;
}
