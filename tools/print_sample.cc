// Prints a sample page in each output mode to a folder printer and draws
// the control-code output as a picture, for a person to look at:
//   print_sample [folder]      (default ./print-sample)
// The folder is drive C: of the run (folder C/): WINDOWS\WIN.INI declares
// the printer, PRINTED\ receives what the printer got (.prn control codes,
// .pdf drawn pages), beside the mode-2 spool file. The folder itself gets
// the previews of modes 2 and 4 and controlcodes-type<t>-mode<m>.png.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/print/printing.h"
#include "common/util/file/file_handle.h"
#include "common/util/printer_settings/control_codes.h"
#include "platform/gdi/gdi.h"
#include "platform/profile/win_ini.h"
#include "platform/settings/settings.h"
#include "platform/win/message_box.h"
#include "tools/control_code_picture.h"

namespace fs = std::filesystem;
namespace gdi = platform::gdi;

namespace {

const uint8_t* char_mode_slot(PrintContext& pc, int m) {
  const uint8_t* slots[] = {&pc.Codes.CodeCharMode1.count, &pc.Codes.CodeCharMode2.count, &pc.Codes.CodeCharMode3.count,
                            &pc.Codes.CodeCharMode4.count};
  return slots[m - 1];
}

// The sample page through the dispatchers: a title, kanji and kana, the
// characters that go as bit images, OCR-B digits.
void sample_page(PrintContext& pc, int char_mode) {
  auto line = [&](uint32_t n, const char* text) {
    pc.CurrentLine = n;
    char buf[128];
    std::snprintf(buf, sizeof buf, "%s", text);
    MultiStr(&pc, buf);
    MultiCon(&pc, &pc.Codes.CodeNewLine.count);
  };
  MultiCon(&pc, &pc.CodeInit.count);
  MultiCon(&pc, char_mode_slot(pc, char_mode));
  line(0, "互換品番検索　印刷見本 PRINT SAMPLE");
  line(1, "部品番号 04465-33450 ブレーキパッド");
  line(2, "鯵ヶ沢営業所　①②③　㈱山田自動車　㈲鈴木商会");
  pc.CurrentLine = 3;
  MultiOCR_BFontStr(&pc, "0123456789");
  MultiCon(&pc, &pc.Codes.CodeNewLine.count);
  // The page end ejects the page.
}

void grid(PrintContext& pc) {
  pc.ColPitch = 21.2f;  // 1/12 inch in tenths of a millimetre
  pc.LinePitch = 60;
  pc.LeftOffset = 100;
  pc.TopOffset = 100;
  pc.CurrentCol = 0;
}

HFONT grid_font() {
  return gdi::create_font(-42, 0, 0, 0, gdi::FW_NORMAL, 0, 0, 0, gdi::SHIFTJIS_CHARSET, 0, 0, 0, gdi::FF_MODERN,
                          "ＭＳ 明朝");
}

bool print_mode(PrintContext& pc, int mode, const fs::path& out, int type) {
  std::printf("mode %d ...\n", mode);
  pc.PrintMode = 0;
  pc.PrinterType = static_cast<uint8_t>(type);
  // Control codes go to the dot printer, drawn pages to the page printer.
  platform::profile::set_default_printer(mode <= 2 ? "Sample Dot" : "Sample Folder");
  GetPrinterCDC(0, "print_sample", nullptr, nullptr, &pc);
  HDC dc = pc.cDC1.hDC;
  gdi::set_map_mode(dc, gdi::MM_LOMETRIC);
  HFONT font = grid_font();
  gdi::select_object(dc, font);
  HDC preview = 0;
  if (mode == 2 || mode == 4) {
    preview = gdi::create_metafile_dc();
    gdi::select_object(preview, font);
    pc.cDC2.hDC = pc.cDC2.hAttribDC = preview;
  }
  int spool = -1;
  const char* spool_path = "C:\\PM407000.00001";
  if (mode == 2) {
    spool = yorb::file::create_file(spool_path);
    pc.OutputFile = spool;
  }
  std::string doc = "sample-mode" + std::to_string(mode);
  gdi::start_doc(dc, doc.c_str());
  pc.PrintMode = static_cast<uint8_t>(mode);
  grid(pc);
  YorbStartPage(&pc);
  if (mode == 3 || mode == 4) {
    MultiRectangle(&pc, 80, -80, 1900, -400);
  }
  sample_page(pc, type == 2 ? 3 : 1);
  if (mode == 2) {
    yorb::file::close_file(spool);
    // The print command's replay of the spooled page.
    PlayPMetaFile(dc, spool_path);
  }
  YorbEndPage(&pc);
  std::string raw = gdi::printer_raw_bytes(dc);
  bool ok = gdi::end_doc(dc) > 0;
  if (preview) {
    HMETAFILE mf = gdi::close_metafile(preview);
    gdi::write_metafile_png(mf, (out / ("preview-mode" + std::to_string(mode) + ".png")).string(), 827, 400,
                            gdi::MM_LOMETRIC);
    gdi::delete_metafile(mf);
    pc.cDC2.hDC = pc.cDC2.hAttribDC = 0;
  }
  if (!raw.empty()) {
    std::string png =
        (out / ("controlcodes-type" + std::to_string(type) + "-mode" + std::to_string(mode) + ".png")).string();
    write_control_code_picture(raw, type, png);
  }
  gdi::delete_dc(dc);
  gdi::delete_object(font);
  pc.cDC1.hDC = pc.cDC1.hAttribDC = 0;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path out = fs::absolute(argc > 1 ? argv[1] : "print-sample");
  fs::create_directories(out / "C" / "WINDOWS");
  fs::create_directories(out / "C" / "PRINTED");
  platform::settings::set_override("DriveRoot", out.string());
  platform::settings::set_override("Drives", "C:fixed");
  // Every box (none is expected) goes to the terminal.
  platform::win::set_answer_source(std::make_shared<platform::win::TerminalAnswers>());
  platform::profile::declare_printer({"Sample Folder", "YPDF", "C:\\PRINTED\\"});
  platform::profile::declare_printer({"Sample Dot", "ESCP", "C:\\PRINTED\\"});
  PrintContext pc{};
  pc.Orientation = 1;
  pc.PaperSize = 9;
  int failures = 0;
  // ESC/P for the control-code modes, the drawing modes on the same printer.
  for (int mode : {1, 2, 3, 4}) failures += print_mode(pc, mode, out, 2) ? 0 : 1;
  // The other two control-code families, mode 1.
  for (int type : {1, 4}) failures += print_mode(pc, 1, out, type) ? 0 : 1;
  std::printf("written to %s (%s)\n", out.c_str(), failures ? "with failures" : "all jobs taken");
  return failures ? 1 : 0;
}
