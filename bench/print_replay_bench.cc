// Replaying a spooled document beside printing it directly: five pages of
// 3,000 lines of control-code text (a parts list), sent straight to a
// printer DC in output mode 1, against the same pages spooled in mode 2
// beforehand (each page with its page end) and replayed page by page with
// PlayPMetaFile, as 4070's print command does. Printer types 1 (Shift-JIS) and 3 (no page end).
// Prints the ratios replay / direct (goal: <= 1.5).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/machine_load.h"
#include "bench/ratio_reporter.h"
#include "common/print/mode_aware_calls.h"
#include "common/print/spool_replay.h"
#include "common/util/printer_settings/control_codes.h"
#include "platform/fs/temp_drives.h"
#include "platform/gdi/gdi.h"

namespace {

namespace gdi = platform::gdi;

constexpr int kPages = 5;
constexpr int kLines = 3000;

const char* const kLineTexts[] = {"04465-33450 トヨタ純正 ブレーキパッド フロント   2 個  ￥12,800",
                                  "90915-YZZD2 ＯＩＬ ＦＩＬＴＥＲ 互換品番 15400-PLM-A02  ￥1,280",
                                  "株式会社山田自動車商会 御中   東京都千代田区丸の内１丁目"};

// The pages of the document, by whatever road the context's mode takes.
void print_pages(PrintContext& pc, int first_page, int pages) {
  for (int page = first_page; page < first_page + pages; ++page) {
    for (int line = 0; line < kLines; ++line) {
      char text[128];
      std::snprintf(text, sizeof text, "%s", kLineTexts[(page + line) % std::size(kLineTexts)]);
      PasThrStr(&pc, text);
      PasThrCon(&pc, &pc.Codes.CodeNewLine.count);
    }
  }
}

HDC printer() {
  gdi::PrinterSetup setup;
  setup.device = "Bench";
  setup.control_codes = true;
  return gdi::create_printer_dc(setup);
}

void setup_context(PrintContext& pc, int type) {
  std::memset(&pc, 0, sizeof pc);
  pc.PrinterType = static_cast<uint8_t>(type);
  yorb::printer::fill_control_codes(pc);
}

void Direct(benchmark::State& state) {
  static PrintContext pc;
  setup_context(pc, static_cast<int>(state.range(0)));
  HDC dc = printer();
  pc.cDC1.hDC = pc.cDC1.hAttribDC = dc;
  pc.PrintMode = 1;
  for (auto _ : state) {
    gdi::start_doc(dc, "direct");
    for (int page = 0; page < kPages; ++page) {
      YorbStartPage(&pc);
      print_pages(pc, page, 1);
      YorbEndPage(&pc);
    }
    gdi::end_doc(dc);
  }
  gdi::delete_dc(dc);
}

void Replay(benchmark::State& state) {
  static PrintContext pc;
  platform::fs::TempDrives drives("C:fixed");
  setup_context(pc, static_cast<int>(state.range(0)));
  // The spool files of the pages, made once as a printing program makes
  // them: each page bracketed, its page end spooled with it.
  std::vector<std::string> files;
  HDC spooling = printer();
  pc.cDC1.hDC = pc.cDC1.hAttribDC = spooling;
  gdi::start_doc(spooling, "spool");
  pc.PrintMode = 2;
  for (int page = 0; page < kPages; ++page) {
    std::string name = "PM407000.0000" + std::to_string(page + 1);
    std::filesystem::path native = drives.folder('C') / name;
    pc.OutputFile = ::open(native.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    YorbStartPage(&pc);
    print_pages(pc, page, 1);
    if (YorbEndPage(&pc) < 1) state.SkipWithError("page end not spooled");
    ::close(pc.OutputFile);
    files.push_back("C:\\" + name);
  }
  gdi::end_doc(spooling);
  gdi::delete_dc(spooling);
  HDC dc = printer();
  pc.cDC1.hDC = pc.cDC1.hAttribDC = dc;
  for (auto _ : state) {
    gdi::start_doc(dc, "replay");
    for (const std::string& file : files) {
      YorbStartPage(&pc);
      if (!PlayPMetaFile(dc, file.c_str())) state.SkipWithError("replay failed");
      YorbEndPage(&pc);
    }
    gdi::end_doc(dc);
  }
  gdi::delete_dc(dc);
}

BENCHMARK(Direct)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Replay)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios("5 pages x 3,000 lines, printer type 1, against printing directly", "Direct/1", {"Replay/1"});
  reporter.print_ratios("printer type 3", "Direct/3", {"Replay/3"});
  std::printf("machine: %s\n", bench::machine_load().c_str());
  benchmark::Shutdown();
  return 0;
}
