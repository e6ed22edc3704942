// Printer DCs and device modes from the printer setting, and whole jobs
// through a folder printer and through the private CUPS scheduler.
#include <cstdlib>
#include <cstring>

#include "common/print/address_labels.h"
#include "common/print/mode_aware_calls.h"
#include "common/print/multi_calls.h"
#include "common/print/printer_dc_calls.h"
#include "common/print/printer_file_calls.h"
#include "common/print/spool_replay.h"
#include "platform/print/dev_mode.h"
#include "platform/profile/profile.h"
#include "platform/profile/win_ini.h"
#include "platform/settings/settings.h"
#include "tests/common/print/print_fixture.h"
#include "tests/common/print/setting_lengths.h"
#include "tests/support/cups_env.h"

namespace printtest {
namespace {

namespace pp = platform::print;
namespace fs = std::filesystem;

class PrinterDcTest : public PrintTest {
 protected:
  void SetUp() override {
    fs::create_directories(m_drives.folder('C') / "WINDOWS");
    fs::create_directories(m_drives.folder('C') / "OUT");
    fs::create_directories(m_drives.folder('C') / "R77140" / "DATA");
    platform::profile::declare_printer({"Folder Printer", "YPDF", "C:\\OUT\\"});
    platform::profile::declare_printer({"Dot", "ESCP", "CUPS:" + testsupport::cups_env().queue});
    platform::profile::declare_printer({"Lost", "ESCP", "CUPS:nosuchqueue"});
    platform::profile::declare_printer({"Laser", "YPDF", "CUPS:" + testsupport::cups_env().queue});
    platform::profile::declare_printer({"Dot Folder", "ESCP", "C:\\OUT\\"});
    platform::profile::declare_printer({"Refusing", "ESCP", "CUPS:" + testsupport::cups_env().refusing});
    platform::settings::set_override("CupsServer", testsupport::cups_env().socket);
    pc.PrinterType = 1;
    pc.Orientation = 1;
    pc.PaperSize = 9;
  }
  void TearDown() override {
    if (pc.cDC1.hDC) gdi::delete_dc(pc.cDC1.hDC);
    if (pc.PrinterHdc) gdi::delete_dc(pc.PrinterHdc);
    platform::settings::clear_overrides();
    PrintTest::TearDown();
  }

  void set_printer(const std::string& value) {
    platform::profile::write_private_profile_string("4070", "printer", value.c_str(), kIni);
  }
  // Files the folder printer received.
  std::vector<fs::path> printed() {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(m_drives.folder('C') / "OUT")) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string job_title(const char* what) { return std::string(what) + "-" + std::to_string(::getpid()); }

  static constexpr const char* kIni = "C:\\R77140\\DATA\\R77140.INI";
};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  char buf[4096];
  for (size_t n; p && (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  if (p) ::pclose(p);
  return out;
}

TEST_F(PrinterDcTest, ASettingOfTwoPartsIsFatal) {
  set_printer("Folder Printer,,C:\\OUT\\");
  EXPECT_EXIT(
      {
        EchoCancel::install();
        GetPrinterCDC(0, "R7714070", kIni, "4070", &pc);
      },
      ::testing::ExitedWithCode(EXIT_FAILURE),
      "BOX<R7714070\\|\\[Yorb32.DLL GetPrinterCDC\\(\\)\\]\nFault CreateDC\\(\\) 99>");
  set_printer("Nobody,YPDF,C:\\OUT\\");
  EXPECT_EXIT(
      {
        EchoCancel::install();
        GetPrinterCDC(0, "R7714070", kIni, "4070", &pc);
      },
      ::testing::ExitedWithCode(EXIT_FAILURE), "Fault OpenPrinter\\(Nobody\\)>");
}

TEST_F(PrinterDcTest, WithoutAnIniFileTheDefaultPrinterServes) {
  ASSERT_TRUE(platform::profile::set_default_printer("Folder Printer"));
  EXPECT_TRUE(GetPrinterCDC(0, "R7714070", nullptr, nullptr, &pc));
  EXPECT_NE(pc.cDC1.hDC, 0u);
  EXPECT_EQ(pc.cDC1.hAttribDC, pc.cDC1.hDC);
  EXPECT_GT(pc.GaijiCell[0], 0);
  EXPECT_EQ(pc.CodeInit.count, 5);  // the control strings of type 1 again
  EXPECT_EQ(gdi::get_device_caps(pc.cDC1.hDC, gdi::TECHNOLOGY), gdi::DT_RASPRINTER);
}

TEST_F(PrinterDcTest, TypeThreeStillGetsItsDc) {
  set_printer("Folder Printer,YPDF,C:\\OUT\\");
  pc.PrinterType = 3;
  boxes.script().push(platform::win::IDOK);
  EXPECT_TRUE(GetPrinterCDC(0, "R7714070", kIni, "4070", &pc));
  EXPECT_EQ(boxes.shown().size(), 1u);
  EXPECT_NE(pc.cDC1.hDC, 0u);
}

TEST_F(PrinterDcTest, DeviceModesFollowThePaperRule) {
  set_printer("Folder Printer,YPDF,C:\\OUT\\");
  std::vector<char> block(16384);
  pc.DevModePtr = block.data();
  auto* mode = reinterpret_cast<pp::DevMode*>(block.data());
  pc.PaperSize = 9;
  ASSERT_TRUE(GetPrinterDeviceMode(0, "c", "R77140", "4070", &pc));
  EXPECT_EQ(mode->dmFields & 0xF, pp::DM_ORIENTATION | pp::DM_PAPERSIZE);
  EXPECT_EQ(mode->dmPaperSize, 9);
  EXPECT_EQ(mode->dmCopies, 1);  // the driver's default stays
  pc.PaperSize = 0;
  pc.PaperLength = 2160.7f;
  pc.PaperWidth = 3060.2f;
  pc.Orientation = 2;
  ASSERT_TRUE(GetPrinterDeviceMode(0, "c", "R77140", "4070", &pc));
  EXPECT_EQ(mode->dmFields & 0xF, 0xFu);
  EXPECT_EQ(mode->dmPaperSize, 256);
  EXPECT_EQ(mode->dmPaperLength, 2160);
  EXPECT_EQ(mode->dmPaperWidth, 3060);
  EXPECT_EQ(mode->dmOrientation, 2);
  // The driver is asked for the device on OutputPort: one it cannot reach.
  std::strcpy(pc.OutputPort, "CUPS:");
  boxes.script().push(platform::win::IDOK);
  EXPECT_FALSE(GetPrinterDeviceMode(0, "c", "R77140", "4070", &pc));
  EXPECT_EQ(boxes.shown().back().text, "Fault ExtDeviceMode(Size)");
  std::strcpy(pc.OutputPort, "C:\\OUT\\");
  EXPECT_TRUE(GetPrinterDeviceMode(0, "c", "R77140", "4070", &pc));
}

TEST_F(PrinterDcTest, DefaultDeviceModeLeavesTheDcsAlone) {
  set_printer("Folder Printer,YPDF,C:\\OUT\\");
  std::vector<char> block(16384);
  pc.DevModePtr = block.data();
  pc.GaijiCell[0] = 77;
  ASSERT_TRUE(GetPrinterDeviceMode32(0, "c", kIni, "4070", &pc));
  auto* mode = reinterpret_cast<pp::DevMode*>(block.data());
  EXPECT_STREQ(mode->dmDeviceName, "Folder Printer");
  EXPECT_EQ(mode->dmDriverExtra, sizeof(pp::DevModeDriverPart));
  EXPECT_EQ(std::string(block.data() + sizeof(pp::DevMode), 4), "YPRN");
  EXPECT_EQ(pc.cDC1.hDC, 0u);
  EXPECT_EQ(pc.PrinterHdc, 0u);
  EXPECT_EQ(pc.GaijiCell[0], 77);
  set_printer("Folder Printer,YPDF");
  EXPECT_FALSE(GetPrinterDeviceMode32(0, "c", kIni, "4070", &pc));
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(PrinterDcTest, DriverEntryCallsReportTheirFailures) {
  set_printer("Folder Printer,NODRV,C:\\OUT\\");
  boxes.script().push(platform::win::IDOK);
  EXPECT_FALSE(GetPrinterDC1(0, "c", "R77140", "4070", &pc));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Fault LoadLibrary(NODRV.DRV)");
  set_printer("Folder Printer,YPDF,C:\\OUT\\");
  pc.PaperSize = 0;
  pc.PaperLength = 1480;
  pc.PaperWidth = 1000;
  ASSERT_TRUE(GetPrinterDC1(0, "c", "R77140", "4070", &pc));
  EXPECT_NE(pc.PrinterHdc, 0u);
  // A postcard at 300 dpi.
  EXPECT_EQ(gdi::get_device_caps(pc.PrinterHdc, gdi::PHYSICALWIDTH), 1181);
}

TEST_F(PrinterDcTest, GetPrinterDcTakesThePaperOfItsArguments) {
  set_printer("Folder Printer,YPDF,C:\\OUT\\");
  HDC dc = GetPrinterDC(0, "c", "R77140", "4070", 2, 9, 0, 0, "LPT9:", &pc);
  ASSERT_NE(dc, 0u);
  EXPECT_EQ(pc.PrinterHdc, dc);
  EXPECT_EQ(gdi::get_device_caps(dc, gdi::PHYSICALWIDTH), 3508);  // A4 landscape
  set_printer("Lost,OTHER,C:\\OUT\\");                            // the driver is not the printer's
  boxes.script().push(platform::win::IDOK);
  EXPECT_EQ(GetPrinterDC(0, "c", "R77140", "4070", 1, 9, 0, 0, "", &pc), 0u);
  EXPECT_EQ(pc.PrinterHdc, 0u);
  EXPECT_EQ(boxes.shown().back().text, "[Yorb32.DLL GetPrinterDC()]\nFault CreateDC()");
  gdi::delete_dc(dc);
}

TEST_F(PrinterDcTest, ADrawnPageArrivesAsPdfWithItsText) {
  set_printer("Folder Printer,YPDF,C:\\OUT\\");
  ASSERT_TRUE(GetPrinterCDC(0, "c", kIni, "4070", &pc));
  HDC dc = pc.cDC1.hDC;
  gdi::set_map_mode(dc, gdi::MM_LOMETRIC);
  HFONT font = gdi::create_font(-50, 0, 0, 0, gdi::FW_NORMAL, 0, 0, 0, gdi::SHIFTJIS_CHARSET, 0, 0, 0, gdi::FF_MODERN,
                                "ＭＳ 明朝");
  ASSERT_GT(gdi::start_doc(dc, "drawn"), 0);
  pc.PrintMode = 3;
  EXPECT_GT(YorbStartPage(&pc), 0);
  MultiSelectObject(&pc, font);
  pc.ColPitch = 25;
  pc.LinePitch = 60;
  pc.LeftOffset = 200;
  pc.TopOffset = 200;
  pc.CurrentLine = 2;
  char text[] = "PRINT TEST 漢字";
  MultiStr(&pc, text);
  EXPECT_EQ(pc.CurrentCol, 15);
  MultiRectangle(&pc, 200, -600, 1000, -900);
  EXPECT_GT(YorbEndPage(&pc), 0);
  ASSERT_GT(gdi::end_doc(dc), 0);
  auto files = printed();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".pdf");
  std::string utf8_text = run("pdftotext -layout '" + files[0].string() + "' -");
  EXPECT_NE(utf8_text.find("PRINT TEST \xE6\xBC\xA2\xE5\xAD\x97"), std::string::npos) << utf8_text;
  // The page as the printer sees it, at 5 dots per millimetre (127 dpi).
  fs::path png = m_drives.root() / "page";
  run("pdftoppm -r 127 -png -singlefile '" + files[0].string() + "' '" + png.string() + "'");
  HBITMAP page = gdi::load_png_bitmap(png.string() + ".png");
  ASSERT_NE(page, 0u);
  EXPECT_NEAR(gdi::bitmap_size(page).cx, 1050, 5);
  HDC mem = gdi::create_compatible_dc(0);
  gdi::select_object(mem, page);
  // Ink anywhere in the box of millimetres [x0, x1) x [y0, y1).
  auto ink = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0 * 5; y < y1 * 5; ++y)
      for (int x = x0 * 5; x < x1 * 5; ++x)
        if (gdi::red_of(gdi::get_pixel(mem, x, y)) < 192) return true;
    return false;
  };
  EXPECT_TRUE(ink(19, 70, 21, 80));   // the rectangle's left edge (x 20 mm, 60-90 mm down)
  EXPECT_FALSE(ink(30, 65, 90, 85));  // its inside
  EXPECT_TRUE(ink(20, 32, 60, 38));   // line 2 of the grid: 32-37 mm down, from x 20 mm
  EXPECT_FALSE(ink(20, 20, 60, 30));  // line 0 is empty
  EXPECT_FALSE(ink(120, 120, 200, 280));
  gdi::delete_dc(mem);
  gdi::delete_object(page);
  gdi::delete_object(font);
  if (const char* keep = std::getenv("YORB_KEEP_OUTPUT"))
    fs::copy_file(files[0], fs::path(keep) / "drawn_page.pdf", fs::copy_options::overwrite_existing);
}

TEST_F(PrinterDcTest, ControlCodesArriveWholeThroughCups) {
  set_printer("Dot,ESCP,CUPS:" + testsupport::cups_env().queue);
  ASSERT_TRUE(GetPrinterCDC(0, "c", kIni, "4070", &pc));
  std::string title = job_title("raw");
  ASSERT_GT(gdi::start_doc(pc.cDC1.hDC, title.c_str()), 0);
  pc.PrintMode = 1;
  YorbStartPage(&pc);
  PasThrCon(&pc, &pc.CodeInit.count);
  char text[] = "A漢";
  PasThrStr(&pc, text);
  YorbEndPage(&pc);  // the page end ejects the page
  ASSERT_GT(gdi::end_doc(pc.cDC1.hDC), 0);
  auto job = testsupport::wait_for_cups_job(title);
  EXPECT_EQ(hex(job.data), "1B 7E 01 00 00 41 8A BF 0C");
  EXPECT_EQ(job.content_type, "application/vnd.cups-raw");
}

TEST_F(PrinterDcTest, DrawnPagesGoToCupsAsPdf) {
  set_printer("Laser,YPDF,CUPS:" + testsupport::cups_env().queue);
  ASSERT_TRUE(GetPrinterCDC(0, "c", kIni, "4070", &pc));
  std::string title = job_title("pdf");
  ASSERT_NO_FATAL_FAILURE(print_drawn_page(pc, title));
  auto job = testsupport::wait_for_cups_job(title);
  EXPECT_EQ(job.content_type, "application/pdf");
  EXPECT_EQ(job.data.substr(0, 5), "%PDF-");
  EXPECT_NE(job.data.find("%%EOF", job.data.size() - 8), std::string::npos);
}

// Drawn pages name their paper to the queue: a named size by its media
// name, a user size as a custom size of its measures.
TEST_F(PrinterDcTest, TheQueueIsToldThePaper) {
  set_printer("Laser,YPDF,CUPS:" + testsupport::cups_env().queue);
  struct Case {
    uint32_t size;
    float length, width;
    const char* media;
  };
  for (Case c : {Case{9, 0, 0, "media=iso_a4_210x297mm"}, Case{0, 1480, 1000, "media=Custom.100x148mm"},
                 Case{0, 2160, 3060, "media=Custom.306x216mm"}}) {
    SCOPED_TRACE(c.media);
    pc.PaperSize = c.size;
    pc.PaperLength = c.length;
    pc.PaperWidth = c.width;
    ASSERT_TRUE(GetPrinterCDC(0, "c", kIni, "4070", &pc));
    std::string title = job_title("paper") + "-" + std::to_string(c.size) + "-" + std::to_string(int(c.length));
    ASSERT_NO_FATAL_FAILURE(print_drawn_page(pc, title));
    gdi::delete_dc(pc.cDC1.hDC);
    pc.cDC1.hDC = 0;
    auto job = testsupport::wait_for_cups_job(title);
    EXPECT_EQ(job.content_type, "application/pdf");
    EXPECT_NE((" " + job.options + " ").find(std::string(" ") + c.media + " "), std::string::npos) << job.options;
  }
}

TEST_F(PrinterDcTest, AJobThePrinterRefusesFails) {
  // A queue that is gone, one that rejects jobs.
  for (std::string setting : {std::string("Lost,ESCP,CUPS:nosuchqueue"),
                              "Refusing,ESCP,CUPS:" + testsupport::cups_env().refusing}) {
    set_printer(setting);
    ASSERT_TRUE(GetPrinterCDC(0, "c", kIni, "4070", &pc));
    gdi::start_doc(pc.cDC1.hDC, "lost");
    pc.PrintMode = 1;
    PasThrChr(&pc, 0x41);
    EXPECT_LE(gdi::end_doc(pc.cDC1.hDC), 0) << setting;
    gdi::delete_dc(pc.cDC1.hDC);
    pc.cDC1.hDC = 0;
  }
  // A folder that went away takes nothing, and nothing is left half written.
  set_printer("Dot Folder,ESCP,C:\\OUT\\");
  ASSERT_TRUE(GetPrinterCDC(0, "c", kIni, "4070", &pc));
  gdi::start_doc(pc.cDC1.hDC, "gone");
  PasThrChr(&pc, 0x41);
  fs::remove_all(m_drives.folder('C') / "OUT");
  EXPECT_LE(gdi::end_doc(pc.cDC1.hDC), 0);
  EXPECT_FALSE(fs::exists(m_drives.folder('C') / "OUT"));
}

TEST_F(PrinterDcTest, FolderPrinterKeepsRawJobsWhole) {
  set_printer("Dot Folder,ESCP,C:\\OUT\\");
  ASSERT_TRUE(GetPrinterCDC(0, "c", kIni, "4070", &pc));
  gdi::start_doc(pc.cDC1.hDC, "raw");
  pc.PrintMode = 1;
  PasThrCon(&pc, &pc.CodeInit.count);
  ASSERT_GT(gdi::end_doc(pc.cDC1.hDC), 0);
  auto files = printed();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".prn");
  EXPECT_EQ(hex(read_file(files[0])), "1B 7E 01 00 00");
}

// A setting longer than its 79 bytes is refused where each printer call
// reads it, never used cut (cut, the 86-byte one names the folder above
// its own): the DC call ends with the message, the others show it and
// fail. Up to 79 bytes the job lands in the setting's own folder.
TEST_F(PrinterDcTest, ASettingLongerThanItsRoomIsRefusedNeverCut) {
  for (size_t length : kSettingLengths) {
    SCOPED_TRACE(length);
    LongSetting setting = long_setting(length);
    ASSERT_EQ(setting.text.size(), length);
    fs::path folder = m_drives.folder('C') / setting.folder;
    fs::create_directories(folder);
    set_printer(setting.text);
    if (length <= 79) {
      ASSERT_TRUE(GetPrinterCDC(0, "c", kIni, "4070", &pc));
      gdi::start_doc(pc.cDC1.hDC, "long");
      pc.PrintMode = 1;
      PasThrCon(&pc, &pc.CodeInit.count);
      ASSERT_GT(gdi::end_doc(pc.cDC1.hDC), 0);
      gdi::delete_dc(pc.cDC1.hDC);
      pc.cDC1.hDC = 0;
      size_t files = 0;
      for (const auto& e : fs::recursive_directory_iterator(m_drives.folder('C') / "OUT")) {
        if (!e.is_regular_file()) continue;
        EXPECT_EQ(e.path().parent_path(), folder);
        ++files;
      }
      EXPECT_EQ(files, 1u);
      fs::remove_all(folder);
      continue;
    }
    const std::string fault = "Fault PrinterSetting(Length=" + std::to_string(length) + ")";
    EXPECT_EXIT(
        {
          EchoCancel::install();
          GetPrinterCDC(0, "R7714070", kIni, "4070", &pc);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE),
        "BOX<R7714070\\|\\[Yorb32.DLL GetPrinterCDC\\(\\)\\]\nFault PrinterSetting\\(Length=" +
            std::to_string(length) + "\\)>");
    std::vector<char> block(16384);
    pc.DevModePtr = block.data();
    size_t before = boxes.shown().size();
    for (int i = 0; i < 4; ++i) boxes.script().push(platform::win::IDOK);
    EXPECT_FALSE(GetPrinterDeviceMode32(0, "c", kIni, "4070", &pc));
    EXPECT_EQ(GetPrinterDC(0, "c", "R77140", "4070", 1, 9, 0, 0, "", &pc), 0u);
    EXPECT_FALSE(GetPrinterDC1(0, "c", "R77140", "4070", &pc));
    EXPECT_FALSE(GetPrinterDeviceMode(0, "c", "R77140", "4070", &pc));
    pc.DevModePtr = nullptr;
    std::vector<std::string> shown;
    for (size_t i = before; i < boxes.shown().size(); ++i) shown.push_back(boxes.shown()[i].text);
    EXPECT_EQ(shown, (std::vector<std::string>{fault, "[Yorb32.DLL GetPrinterDC()]\n" + fault, fault, fault}));
    EXPECT_EQ(pc.PrinterHdc, 0u);
    EXPECT_EQ(pc.cDC1.hDC, 0u);
  }
  for (const auto& e : fs::recursive_directory_iterator(m_drives.folder('C') / "OUT"))
    EXPECT_FALSE(e.is_regular_file()) << e.path();
}

// The printer's kind decides the form of its documents: a control-code
// printer gets raw bytes even when none were sent (never a PDF it would
// print as garbage), and a document it cannot take whole fails.
TEST_F(PrinterDcTest, TheControlCodePrinterNeverGetsAPdf) {
  set_printer("Dot,ESCP,CUPS:" + testsupport::cups_env().queue);
  // A label run with nothing to print: no job at all.
  ASSERT_TRUE(GetPrinterCDC(0, "c", kIni, "4070", &pc));
  std::string empty_title = job_title("empty");
  ASSERT_GT(gdi::start_doc(pc.cDC1.hDC, empty_title.c_str()), 0);
  pc.PrintMode = 3;
  BYTE count = 0;
  AtenaRow row{};
  Atena1(0, "c", &count, kAtenaPrintPartial, row, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &pc);
  ASSERT_GT(gdi::end_doc(pc.cDC1.hDC), 0);
  // The next job arrives raw, with nothing of the empty one before it.
  std::string title = job_title("after-empty");
  ASSERT_GT(gdi::start_doc(pc.cDC1.hDC, title.c_str()), 0);
  pc.PrintMode = 1;
  PasThrChr(&pc, 0x41);
  ASSERT_GT(gdi::end_doc(pc.cDC1.hDC), 0);
  auto job = testsupport::wait_for_cups_job(title);
  EXPECT_EQ(job.content_type, "application/vnd.cups-raw");
  EXPECT_EQ(job.data, "A");
  for (const auto& j : testsupport::cups_jobs()) EXPECT_NE(j.title, empty_title);
}

TEST_F(PrinterDcTest, ADocumentThePrinterCannotTakeWholeFails) {
  struct Case {
    const char* printer;
    bool draw, codes;
  };
  for (Case c : {Case{"Dot Folder,ESCP,C:\\OUT\\", true, true}, Case{"Dot Folder,ESCP,C:\\OUT\\", true, false},
                 Case{"Folder Printer,YPDF,C:\\OUT\\", true, true},
                 Case{"Folder Printer,YPDF,C:\\OUT\\", false, true}}) {
    set_printer(c.printer);
    ASSERT_TRUE(GetPrinterCDC(0, "c", kIni, "4070", &pc));
    HDC dc = pc.cDC1.hDC;
    gdi::start_doc(dc, "mixed");
    gdi::start_page(dc);
    if (c.draw) gdi::rectangle(dc, 100, 100, 400, 400);
    if (c.codes) {
      pc.PrintMode = 1;
      PasThrChr(&pc, 0x41);
    }
    gdi::end_page(dc);
    EXPECT_LE(gdi::end_doc(dc), 0) << c.printer << c.draw << c.codes;
    gdi::delete_dc(dc);
    pc.cDC1.hDC = 0;
  }
  EXPECT_TRUE(printed().empty());
}

// Paper sizes by their number, each on its real paper; one the printers
// do not know is refused with a message, never printed on A4.
TEST_F(PrinterDcTest, EveryPaperSizeMakesItsOwnPaper) {
  set_printer("Folder Printer,YPDF,C:\\OUT\\");
  struct Case {
    short size;
    int width_mm, length_mm;  // portrait
  };
  for (Case c : {Case{9, 210, 297}, Case{43, 100, 148}, Case{69, 200, 148}, Case{70, 105, 148}, Case{71, 240, 332},
                 Case{72, 216, 277}, Case{73, 120, 235}, Case{74, 90, 205}, Case{12, 257, 364}, Case{13, 182, 257},
                 Case{87, 205, 90}, Case{91, 105, 235}}) {
    HDC dc = GetPrinterDC(0, "c", "R77140", "4070", 1, c.size, 0, 0, "", &pc);
    ASSERT_NE(dc, 0u) << c.size;
    EXPECT_EQ(gdi::get_device_caps(dc, gdi::HORZSIZE), c.width_mm) << c.size;
    EXPECT_EQ(gdi::get_device_caps(dc, gdi::VERTSIZE), c.length_mm) << c.size;
    gdi::delete_dc(dc);
    pc.PrinterHdc = 0;
  }
  EXPECT_TRUE(boxes.shown().empty());
  boxes.script().push(platform::win::IDOK);
  EXPECT_EQ(GetPrinterDC(0, "c", "R77140", "4070", 1, 999, 0, 0, "", &pc), 0u);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "[Yorb32.DLL GetPrinterDC()]\nFault PaperSize(999)");
  pc.PaperSize = 74;
  pc.Orientation = 1;
  ASSERT_TRUE(GetPrinterCDC(0, "c", kIni, "4070", &pc));
  EXPECT_EQ(gdi::get_device_caps(pc.cDC1.hDC, gdi::HORZSIZE), 90);
  pc.PaperSize = 999;
  EXPECT_EXIT(
      {
        EchoCancel::install();
        GetPrinterCDC(0, "R7714070", kIni, "4070", &pc);
      },
      ::testing::ExitedWithCode(EXIT_FAILURE), "Fault PaperSize\\(999\\)>");
}

// Every paper the printers know, by its number, on a page of its own
// size: the page size of the PDF the folder printer receives (pdfinfo)
// against the papers' published measures in millimetres, width by
// length as the number names them (the rotated numbers turned).
TEST_F(PrinterDcTest, EveryPaperNumberPrintsOnItsOwnSizeInThePdf) {
  set_printer("Folder Printer,YPDF,C:\\OUT\\");
  struct Case {
    short size;
    double width_mm, length_mm;
  };
  const Case papers[] = {
      {1, 215.9, 279.4},   {3, 279.4, 431.8},   {5, 215.9, 355.6}, {7, 184.15, 266.7}, {8, 297, 420},
      {9, 210, 297},       {11, 148, 210},      {12, 257, 364},    {13, 182, 257},     {20, 104.775, 241.3},
      {27, 110, 220},      {28, 162, 229},      {43, 100, 148},    {66, 420, 594},     {69, 200, 148},
      {70, 105, 148},      {71, 240, 332},      {72, 216, 277},    {73, 120, 235},     {74, 90, 205},
      {88, 128, 182},      {91, 105, 235},      {75, 279.4, 215.9}, {76, 420, 297},    {77, 297, 210},
      {78, 210, 148},      {79, 364, 257},      {80, 257, 182},    {81, 148, 100},     {82, 148, 200},
      {83, 148, 105},      {84, 332, 240},      {85, 277, 216},    {86, 235, 120},     {87, 205, 90},
      {89, 182, 128},      {92, 235, 105}};
  for (const Case& c : papers) {
    SCOPED_TRACE("paper " + std::to_string(c.size));
    fs::remove_all(m_drives.folder('C') / "OUT");
    fs::create_directories(m_drives.folder('C') / "OUT");
    HDC dc = GetPrinterDC(0, "c", "R77140", "4070", 1, c.size, 0, 0, "", &pc);
    ASSERT_NE(dc, 0u);
    ASSERT_GT(gdi::start_doc(dc, "paper"), 0);
    gdi::start_page(dc);
    gdi::rectangle(dc, 10, 10, 100, 100);
    gdi::end_page(dc);
    ASSERT_GT(gdi::end_doc(dc), 0);
    gdi::delete_dc(dc);
    pc.PrinterHdc = 0;
    auto files = printed();
    ASSERT_EQ(files.size(), 1u);
    std::string info = run("pdfinfo '" + files[0].string() + "'");
    double w_pt = 0, h_pt = 0;
    auto at = info.find("Page size:");
    ASSERT_NE(at, std::string::npos) << info;
    ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &w_pt, &h_pt), 2) << info;
    EXPECT_NEAR(w_pt * 25.4 / 72, c.width_mm, 0.2);
    EXPECT_NEAR(h_pt * 25.4 / 72, c.length_mm, 0.2);
  }
  EXPECT_TRUE(boxes.shown().empty());
}

// A user paper no sheet has (a negative measure, one of them 0, one
// beyond the device mode's range) gets the paper-size message, never A4:
// from the arguments and from the print context.
TEST_F(PrinterDcTest, AnImpossibleUserPaperGetsThePaperSizeMessage) {
  set_printer("Folder Printer,YPDF,C:\\OUT\\");
  struct Case {
    float length, width;
  };
  for (Case c : {Case{-100, 1000}, Case{1000, -1}, Case{0, 1000}, Case{1000, 0}, Case{-1, -1}, Case{40000, 1000}}) {
    SCOPED_TRACE(std::to_string(c.length) + " x " + std::to_string(c.width));
    if (c.length < 32768 && c.width < 32768) {
      boxes.script().push(platform::win::IDOK);
      EXPECT_EQ(GetPrinterDC(0, "c", "R77140", "4070", 1, 0, static_cast<short>(c.length),
                             static_cast<short>(c.width), "", &pc),
                0u);
      ASSERT_FALSE(boxes.shown().empty());
      EXPECT_EQ(boxes.shown().back().text, "[Yorb32.DLL GetPrinterDC()]\nFault PaperSize(256)");
    }
    pc.PaperSize = 0;
    pc.PaperLength = c.length;
    pc.PaperWidth = c.width;
    EXPECT_EXIT(
        {
          EchoCancel::install();
          GetPrinterCDC(0, "R7714070", kIni, "4070", &pc);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "Fault PaperSize\\(256\\)>");
  }
  // A real user paper still prints.
  HDC dc = GetPrinterDC(0, "c", "R77140", "4070", 1, 0, 1200, 900, "", &pc);
  ASSERT_NE(dc, 0u);
  EXPECT_EQ(gdi::get_device_caps(dc, gdi::HORZSIZE), 90);
  EXPECT_EQ(gdi::get_device_caps(dc, gdi::VERTSIZE), 120);
  gdi::delete_dc(dc);
  pc.PrinterHdc = 0;
}

// Device names open jobs on the declared printers, never files of that
// name in the current folder.
TEST_F(PrinterDcTest, PrinterOpenSendsDeviceNamesToTheirPrinters) {
  auto write = [&](HFILE f, const std::string& bytes) {
    PrinterPutS(f, bytes.c_str(), &pc);
    PrinterClose(f);
  };
  // PRN: the default printer, a control-code folder printer.
  ASSERT_TRUE(platform::profile::set_default_printer("Dot Folder"));
  HFILE prn = PrinterOpen("prn");
  ASSERT_NE(prn, HFILE_ERROR);
  write(prn, "\x1B@PRN");
  auto files = printed();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".prn");
  EXPECT_EQ(read_file(files[0]), "\x1B@PRN");
  // CUPS:<queue>: the printer declared on that queue.
  HFILE cups = PrinterOpen(("CUPS:" + testsupport::cups_env().queue).c_str());
  ASSERT_NE(cups, HFILE_ERROR);
  write(cups, "\x1B@CUPS");
  auto job = testsupport::wait_for_cups_job("CUPS:" + testsupport::cups_env().queue);
  EXPECT_EQ(job.data, "\x1B@CUPS");
  EXPECT_EQ(job.content_type, "application/vnd.cups-raw");
  // No printer there (or a page printer): the file family's message.
  platform::profile::set_default_printer("Folder Printer");
  for (const char* name : {"LPT1:", "lpt2", "COM1:", "AUX", "PRN", "CUPS:nobody"}) {
    boxes.script().push(platform::win::IDOK);
    EXPECT_EQ(PrinterOpen(name), HFILE_ERROR) << name;
    EXPECT_EQ(boxes.shown().back().text, "ファイル[" + std::string(name) + "]を、\nオープン出来ません。");
    EXPECT_FALSE(fs::exists(name)) << name;
  }
  EXPECT_EQ(printed().size(), 1u);
  // A path is still a file.
  HFILE file = PrinterOpen("C:\\OUT\\LIST.PRN");
  ASSERT_NE(file, HFILE_ERROR);
  write(file, "x");
  EXPECT_EQ(read_file(m_drives.folder('C') / "OUT" / "LIST.PRN"), "x");
}

// A job the printer does not take is never lost in silence: the close
// shows the file family's message naming the device.
TEST_F(PrinterDcTest, PrinterCloseReportsAJobThePrinterDidNotTake) {
  ASSERT_FALSE(testsupport::cups_env().refusing.empty());
  struct Case {
    std::string device;
    std::string default_printer;  // for PRN
    bool remove_folder;
  };
  for (const Case& c : {Case{"CUPS:" + testsupport::cups_env().refusing, "", false},
                        Case{"CUPS:nosuchqueue", "", false}, Case{"PRN", "Refusing", false},
                        Case{"PRN", "Lost", false}, Case{"PRN", "Dot Folder", true}}) {
    if (!c.default_printer.empty()) {
      ASSERT_TRUE(platform::profile::set_default_printer(c.default_printer));
    }
    fs::create_directories(m_drives.folder('C') / "OUT");
    HFILE f = PrinterOpen(c.device.c_str());
    ASSERT_NE(f, HFILE_ERROR) << c.device << c.default_printer;
    PrinterPutC(f, 'A');
    if (c.remove_folder) fs::remove_all(m_drives.folder('C') / "OUT");
    boxes.script().push(platform::win::IDOK);
    size_t before = boxes.shown().size();
    PrinterClose(f);
    ASSERT_EQ(boxes.shown().size(), before + 1) << c.device << c.default_printer;
    EXPECT_EQ(boxes.shown().back().text, "ファイル[" + c.device + "]を、\nクローズ出来ません。");
    EXPECT_EQ(boxes.shown().back().caption, "PrinterClose()");
  }
  // A job that went out closes without a word.
  fs::create_directories(m_drives.folder('C') / "OUT");
  ASSERT_TRUE(platform::profile::set_default_printer("Dot Folder"));
  size_t before = boxes.shown().size();
  HFILE f = PrinterOpen("PRN");
  PrinterPutC(f, 'A');
  PrinterClose(f);
  EXPECT_EQ(boxes.shown().size(), before);
  EXPECT_EQ(printed().size(), 1u);
}

// A printer whose port leads nowhere is refused when opened: a device
// port such as "LPT1:" (no such device here) or a folder that is missing.
TEST_F(PrinterDcTest, PrinterOpenRefusesAPortThatLeadsNowhere) {
  platform::profile::declare_printer({"Parallel", "ESCP", "LPT1:"});
  platform::profile::declare_printer({"Gone", "ESCP", "C:\\GONE\\"});
  platform::profile::declare_printer({"Gone Too", "ESCP", "COM3"});
  for (const char* name : {"LPT1", "LPT1:", "COM3"}) {
    boxes.script().push(platform::win::IDOK);
    EXPECT_EQ(PrinterOpen(name), HFILE_ERROR) << name;
    EXPECT_EQ(boxes.shown().back().text, "ファイル[" + std::string(name) + "]を、\nオープン出来ません。");
  }
  ASSERT_TRUE(platform::profile::set_default_printer("Gone"));
  boxes.script().push(platform::win::IDOK);
  EXPECT_EQ(PrinterOpen("PRN"), HFILE_ERROR);
  EXPECT_EQ(boxes.shown().back().text, "ファイル[PRN]を、\nオープン出来ません。");
}

// Every form of a device name is the device: with an extension, a drive
// or folders in front, any case. None makes a file anywhere.
TEST_F(PrinterDcTest, EveryFormOfADeviceNameIsTheDevice) {
  fs::path c_drive = m_drives.folder('C');
  auto files_on_c = [&] {
    size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(c_drive)) n += e.is_regular_file();
    return n;
  };
  size_t files_before = files_on_c();
  for (const char* name : {"CON", "con:", "NUL", "AUX.dat", "LPT1.TXT", "C:\\LPT1", "c:\\out\\com2.log", "C:LPT3",
                           "C:\\OUT\\PRN.PRN", "lpt9"}) {
    ASSERT_TRUE(platform::profile::set_default_printer("Folder Printer"));
    boxes.script().push(platform::win::IDOK);
    EXPECT_EQ(PrinterOpen(name), HFILE_ERROR) << name;
    ASSERT_FALSE(boxes.shown().empty()) << name;
    EXPECT_EQ(boxes.shown().back().text, "ファイル[" + std::string(name) + "]を、\nオープン出来ません。");
  }
  EXPECT_EQ(files_on_c(), files_before);
  // The device's printer takes the job whatever the form.
  ASSERT_TRUE(platform::profile::set_default_printer("Dot Folder"));
  HFILE f = PrinterOpen("C:\\OUT\\prn.txt");
  ASSERT_NE(f, HFILE_ERROR);
  PrinterPutC(f, 'Z');
  PrinterClose(f);
  auto out = printed();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].extension(), ".prn");
  EXPECT_EQ(read_file(out[0]), "Z");
  // Names that only begin like a device are files.
  for (const char* name : {"C:\\OUT\\LPT10", "C:\\OUT\\CONSOLE.TXT", "C:\\OUT\\COM0"}) {
    HFILE file = PrinterOpen(name);
    EXPECT_NE(file, HFILE_ERROR) << name;
    PrinterClose(file);
  }
}

// Without a print context the calls make nothing and return.
TEST_F(PrinterDcTest, ANullPrintContextMakesNothing) {
  set_printer("Folder Printer,YPDF,C:\\OUT\\");
  EXPECT_FALSE(GetPrinterCDC(0, "c", kIni, "4070", nullptr));
  EXPECT_FALSE(GetPrinterDeviceMode32(0, "c", kIni, "4070", nullptr));
  EXPECT_EQ(GetPrinterDC(0, "c", "R77140", "4070", 1, 9, 0, 0, "", nullptr), 0u);
  EXPECT_FALSE(GetPrinterDC1(0, "c", "R77140", "4070", nullptr));
  EXPECT_FALSE(GetPrinterDeviceMode(0, "c", "R77140", "4070", nullptr));
  EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
}  // namespace printtest
