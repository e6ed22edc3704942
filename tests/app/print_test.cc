// The print, preview and hard-copy commands on a folder printer, with the
// common dialogs played by the test: spooled pages in each print mode,
// the page tables' bound, the hard copy's paper and its failures.
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/command_ids.h"
#include "app/dialog_calls.h"
#include "app/main_frame.h"
#include "app/print_commands.h"
#include "common/print/address_labels.h"
#include "common/print/printer_dc_calls.h"
#include "common/print/spool_replay.h"
#include "platform/gdi/gdi.h"
#include "platform/profile/profile.h"
#include "platform/profile/win_ini.h"
#include "platform/win/focus.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "tests/app/app_fixture.h"
#include "tests/common/print/setting_lengths.h"

// The dialogs of YORB32 as the test answers them (the program's own
// definitions come before the library's).
namespace fake {
int spool_answer = 1;
uint32_t spool_range = 0;
uint32_t spool_offered = 0;
int hard_copy_answer = 1;
uint16_t hard_copy_orientation = 1;
uint8_t hard_copy_size = 1;
int snaps = 0;
BOOL snap_result = TRUE;
int printed_windows = 0;
std::function<void()> while_spooling;  // runs inside Spool, while the print command runs
std::function<void()> while_choosing;  // runs inside HardCopyInf
}  // namespace fake

extern "C" int Spool(HWND, const COLORREF*, DWORD* range) {
  if (fake::while_spooling) fake::while_spooling();
  fake::spool_offered = *range;
  *range = fake::spool_range;
  return fake::spool_answer;
}
extern "C" int HardCopyInf(HWND, uint16_t* orientation, uint8_t* size) {
  if (fake::while_choosing) fake::while_choosing();
  if (fake::hard_copy_answer == 1) {
    *orientation = fake::hard_copy_orientation;
    *size = fake::hard_copy_size;
  }
  return fake::hard_copy_answer;
}
extern "C" BOOL SnapWindow(HWND, const char*, const RECT*, int, int, int, int, const COLORREF*, int, const COLORREF*,
                           int, const COLORREF*) {
  ++fake::snaps;
  return fake::snap_result;
}
extern "C" BOOL PrintingWindow(HWND, const char*, HDC dc, const COLORREF*, uint8_t) {
  ++fake::printed_windows;
  platform::gdi::rectangle(dc, 10, 10, 200, 100);
  return TRUE;
}

namespace apptest {
namespace {

namespace win = platform::win;
namespace g = platform::gdi;
using namespace app4070;

class PrintTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    out = drives->folder('C') / "OUT";
    fs::create_directories(out);
    fs::create_directories(drives->folder('C') / "WINDOWS");
    platform::profile::declare_printer({"Folder Printer", "YPDF", "C:\\OUT\\"});
    platform::profile::declare_printer({"Dot Folder", "ESCP", "C:\\OUT\\"});
    fake::spool_answer = 1;
    fake::spool_offered = 0;
    fake::hard_copy_answer = 1;
    fake::snaps = 0;
    fake::snap_result = TRUE;
    fake::printed_windows = 0;
    start();
    platform::profile::write_private_profile_string("4070", "printer", "Folder Printer,YPDF,C:\\OUT\\", pcc->IniPath);
  }
  void print() { win::send_message(frame->hwnd(), win::WM_COMMAND, ID_FILE_PRINT, 0); }
  // Control-code output needs a control-code printer.
  void use_dot_printer() {
    platform::profile::write_private_profile_string("4070", "printer", "Dot Folder,ESCP,C:\\OUT\\", pcc->IniPath);
  }
  // A control-code job of one spooled page, "<P1>", chosen whole.
  void one_spooled_page() {
    use_dot_printer();
    pcc->Print.PrintMode = 2;
    frame->form().PageCount = 1;
    spool_page(1, "<P1>");
    fake::spool_range = (1u << 16) | 1u;
  }
  std::vector<fs::path> printed() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(out)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void spool_page(unsigned page, const std::string& bytes) {
    char name[32];
    std::snprintf(name, sizeof name, "PM407000.%05u", page);
    std::ofstream f(data / name, std::ios::binary);
    f.put(static_cast<char>(bytes.size()));
    f.put(0);
    f << bytes;
  }
  HMETAFILE page_metafile(const char* text) {
    HDC dc = g::create_metafile_dc();
    g::text_out(dc, 100, -100, text, static_cast<int>(std::strlen(text)));
    return g::close_metafile(dc);
  }
  int pdf_pages(const fs::path& pdf) {
    std::string cmd = "pdfinfo '" + pdf.string() + "' 2>/dev/null | sed -n 's/^Pages: *//p'";
    FILE* p = ::popen(cmd.c_str(), "r");
    int n = -1;
    if (p && std::fscanf(p, "%d", &n) != 1) n = -1;
    if (p) ::pclose(p);
    return n;
  }
  fs::path out;
};

TEST_F(PrintTest, ModeTwoReplaysTheChosenPagesSpoolFiles) {
  use_dot_printer();
  pcc->Print.PrintMode = 2;
  frame->form().PageCount = 6;
  for (unsigned p = 1; p <= 6; ++p) spool_page(p, "<P" + std::to_string(p) + ">");
  fake::spool_range = (5u << 16) | 3u;
  print();
  EXPECT_EQ(fake::spool_offered, (6u << 16) | 1u);
  EXPECT_TRUE(boxes->shown().empty());
  auto files = printed();
  ASSERT_EQ(files.size(), 1u);
  std::string job = read(files[0]);
  auto p3 = job.find("<P3>"), p4 = job.find("<P4>"), p5 = job.find("<P5>");
  ASSERT_NE(p3, std::string::npos);
  ASSERT_NE(p5, std::string::npos);
  EXPECT_LT(p3, p4);
  EXPECT_LT(p4, p5);
  EXPECT_EQ(job.find("<P2>"), std::string::npos);
  EXPECT_EQ(job.find("<P6>"), std::string::npos);
  // Each page ends with its eject (printer type 1).
  EXPECT_EQ(job, "<P3>\f<P4>\f<P5>\f");
  EXPECT_EQ(pcc->Print.CurrentPage, 5u);
  EXPECT_EQ(pcc->Print.cDC1.hDC, 0u);
  EXPECT_TRUE(frame->menu().command_enabled(ID_EXIT_MENU));
}

// While the print command runs, 印刷装置 and 終了 are greyed; afterwards
// both are enabled again, also after a cancelled spool.
TEST_F(PrintTest, TheMenuIsGreyedWhilePrinting) {
  one_spooled_page();
  for (int answer : {1, 0}) {
    SCOPED_TRACE(answer);
    fake::spool_answer = answer;
    bool item_enabled = true, exit_enabled = true;
    fake::while_spooling = [&] {
      item_enabled = frame->menu().items()[0].enabled;
      exit_enabled = frame->menu().command_enabled(ID_EXIT_MENU);
    };
    print();
    fake::while_spooling = nullptr;
    EXPECT_FALSE(item_enabled);
    EXPECT_FALSE(exit_enabled);
    EXPECT_TRUE(frame->menu().items()[0].enabled);
    EXPECT_TRUE(frame->menu().command_enabled(ID_EXIT_MENU));
  }
}

// A job may wait on its printer with the message loop running: a printing
// command that arrives meanwhile (an accelerator, a posted command) is
// refused with a beep and touches neither the job nor the print context.
TEST_F(PrintTest, APrintingCommandWhileAJobRunsIsRefused) {
  one_spooled_page();
  int spools = 0;
  size_t beeps_inside = 0;
  fake::while_spooling = [&] {
    if (++spools > 1) return;
    win::reset_beeps();
    for (UINT command : {UINT(ID_FILE_PRINT), UINT(ID_FILE_PRINT_PREVIEW), UINT(ID_HARDCOPY), UINT(ID_PRINTER_SETUP)})
      win::send_message(frame->hwnd(), win::WM_COMMAND, command, 0);
    beeps_inside = win::beeps().size();
  };
  print();
  fake::while_spooling = nullptr;
  EXPECT_EQ(spools, 1);
  EXPECT_EQ(beeps_inside, 4u);
  EXPECT_EQ(fake::printed_windows, 0);
  EXPECT_TRUE(boxes->shown().empty());
  auto files = printed();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(read(files[0]), "<P1>\f");
  // Once the job is done the commands run again.
  fake::spool_offered = 0;
  print();
  EXPECT_EQ(fake::spool_offered, (1u << 16) | 1u);
}

// A printer re-declared while the spool dialog (or the hard copy's) is
// open is found out before the printer call: a message, the form back,
// nothing printed, the program running.
TEST_F(PrintTest, APrinterChangedWhileADialogIsOpenIsAMessageAndTheForm) {
  struct Case {
    const char* name;
    std::function<void()> change;
    const char* text;
  };
  const Case cases[] = {
      {"removed", [] { platform::profile::remove_printer("Dot Folder"); },
       "印刷装置[Dot Folder]が見つかりません。\nメニューの「印刷装置」で選んで下さい。"},
      {"other driver", [] { platform::profile::declare_printer({"Dot Folder", "YPDF", "C:\\OUT\\"}); },
       "印刷装置[Dot Folder]のドライバ[ESCP]は、\n宣言[YPDF]と違います。\nメニューの「印刷装置」で選んで下さい。"},
  };
  for (const Case& c : cases) {
    for (UINT command : {UINT(ID_FILE_PRINT), UINT(ID_HARDCOPY)}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(command));
      platform::profile::declare_printer({"Dot Folder", "ESCP", "C:\\OUT\\"});
      one_spooled_page();
      fake::while_spooling = c.change;
      fake::while_choosing = c.change;
      boxes->script().push(win::IDOK);
      size_t before = boxes->shown().size();
      win::send_message(frame->hwnd(), win::WM_COMMAND, command, 0);
      fake::while_spooling = nullptr;
      fake::while_choosing = nullptr;
      ASSERT_EQ(boxes->shown().size(), before + 1);
      EXPECT_EQ(boxes->shown().back().text, c.text);
      EXPECT_EQ(boxes->shown().back().caption, "R7714070");
      EXPECT_TRUE(win::is_window(frame->hwnd()));
      EXPECT_EQ(pcc->Print.cDC1.hDC, 0u);
      EXPECT_EQ(fake::snaps, 0);
      EXPECT_TRUE(frame->menu().command_enabled(ID_EXIT_MENU));
      EXPECT_TRUE(printed().empty());
    }
  }
}

// A printer setting longer than its 79 bytes is refused by 4070's check
// with a word and the form back: never used cut, which would print into
// another folder (the 86-byte one into the folder above its own). Up to
// 79 bytes the pages land in the setting's folder.
TEST_F(PrintTest, ASettingLongerThanItsRoomIsRefusedNeverCut) {
  for (size_t length : printtest::kSettingLengths) {
    SCOPED_TRACE(length);
    printtest::LongSetting setting = printtest::long_setting(length);
    fs::path folder = drives->folder('C') / setting.folder;
    fs::create_directories(folder);
    one_spooled_page();
    platform::profile::write_private_profile_string("4070", "printer", setting.text.c_str(), pcc->IniPath);
    if (length <= 79) {
      print();
      EXPECT_TRUE(boxes->shown().empty());
      std::vector<fs::path> files;
      for (const auto& e : fs::recursive_directory_iterator(out))
        if (e.is_regular_file()) files.push_back(e.path());
      ASSERT_EQ(files.size(), 1u);
      EXPECT_EQ(files[0].parent_path(), folder);
      EXPECT_EQ(read(files[0]), "<P1>\f");
      fs::remove(files[0]);
      continue;
    }
    const std::string text = "印刷装置の設定が" + std::to_string(length) +
                             "バイトで、長過ぎます。\n(79バイトまで)\nメニューの「印刷装置」で選んで下さい。";
    for (UINT command : {UINT(ID_FILE_PRINT), UINT(ID_FILE_PRINT_PREVIEW), UINT(ID_HARDCOPY)}) {
      boxes->script().push(win::IDOK);
      size_t before = boxes->shown().size();
      win::send_message(frame->hwnd(), win::WM_COMMAND, command, 0);
      ASSERT_EQ(boxes->shown().size(), before + 1) << command;
      EXPECT_EQ(boxes->shown().back().text, text);
      EXPECT_TRUE(win::is_window(frame->hwnd()));
      EXPECT_EQ(pcc->Print.cDC1.hDC, 0u);
    }
  }
  for (const auto& e : fs::recursive_directory_iterator(out)) EXPECT_FALSE(e.is_regular_file()) << e.path();
  EXPECT_EQ(fake::snaps, 0);
}

using LabelCall = void (*)(HWND, const char*, BYTE*, BYTE, AtenaRow, const char*, const WORD*, const char*,
                           const char*, const char*, const char*, PrintContext*);

// A printing program's labels on two pages, the same code in every mode:
// page 1 holds labels 1 to 3, page 2 labels 4 to 7 and the partial row.
// Atena1 makes a page of every row; Atena2 leaves the page to its caller,
// who brackets it with YorbStartPage and YorbEndPage. `on_page` runs
// before each page (a spooling program opens the page's file there).
void label_pages(PrintContext& pc, LabelCall call, bool brackets, const std::function<void(unsigned)>& on_page) {
  AtenaRow row{};
  BYTE count = 0;
  WORD no = 1;
  for (unsigned page = 1; page <= 2; ++page) {
    on_page(page);
    if (brackets) YorbStartPage(&pc);
    for (WORD last = page == 1 ? 3 : 7; no <= last; ++no)
      call(0, "ラベル", &count, kAtenaFill, row, "100-0001", &no, "東京都", "千代田区", "山田", "御中", &pc);
    if (page == 2)
      call(0, "ラベル", &count, kAtenaPrintPartial, row, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &pc);
    if (brackets) YorbEndPage(&pc);
  }
}

// Labels spooled for the preview (mode 2) and printed by the print
// command's loop (page start, the spool file replayed, YorbEndPage) reach
// the printer byte for byte as the same labels printed directly (mode 1):
// every row ejected once, no blank label page. Spooling itself prints
// nothing. Both label calls on every printer type.
TEST_F(PrintTest, SpooledLabelsPrintThroughTheLoopAsTheyPrintDirectly) {
  use_dot_printer();
  struct Call {
    const char* name;
    LabelCall call;
    bool brackets;
  };
  for (Call c : {Call{"Atena1", Atena1, false}, Call{"Atena2", Atena2, true}}) {
    for (uint8_t type : {1, 2, 3, 4}) {
      SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(type));
      // Type 3 has no control codes: each printer call says so, and its
      // spooled pages are not ended, so the loop cannot start page 2.
      const std::vector<std::string> type3_boxes = {"FMは当面、未設定", "FMは当面、未設定", "FMは当面、未設定",
                                                    "Fault StartPage()"};
      if (type == 3)
        for (size_t i = 0; i < type3_boxes.size(); ++i) boxes->script().push(win::IDOK);
      size_t boxes_before = boxes->shown().size();
      PrintContext& ctx = pcc->Print;
      ctx.PrinterType = type;
      auto printer_dc = [&] {
        ASSERT_TRUE(GetPrinterCDC(frame->hwnd(), pcc->MsgCaption, pcc->IniPath, pcc->ProgramNoText, &ctx));
        ASSERT_GT(g::start_doc(ctx.cDC1.hDC, "labels"), 0);
      };
      auto finish = [&] {
        EXPECT_GT(g::end_doc(ctx.cDC1.hDC), 0);
        g::delete_dc(ctx.cDC1.hDC);
        ctx.cDC1.hDC = ctx.cDC1.hAttribDC = 0;
      };

      ctx.PrintMode = 1;
      ASSERT_NO_FATAL_FAILURE(printer_dc());
      label_pages(ctx, c.call, c.brackets, [](unsigned) {});
      finish();
      auto files = printed();
      ASSERT_EQ(files.size(), 1u);
      const std::string direct = read(files[0]);
      fs::remove(files[0]);

      ctx.PrintMode = 2;
      ASSERT_NO_FATAL_FAILURE(printer_dc());
      int spool = -1;
      label_pages(ctx, c.call, c.brackets, [&](unsigned page) {
        if (spool >= 0) ::close(spool);
        char name[32];
        std::snprintf(name, sizeof name, "PM407000.%05u", page);
        spool = ::open((data / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ctx.OutputFile = spool;
      });
      ::close(spool);
      finish();
      EXPECT_TRUE(printed().empty()) << "the preview printed";

      frame->form().PageCount = 2;
      fake::spool_range = (2u << 16) | 1u;
      print();
      files = printed();
      ASSERT_EQ(files.size(), 1u);
      const std::string replayed = read(files[0]);
      fs::remove(files[0]);
      EXPECT_EQ(replayed, direct);
      EXPECT_EQ(std::count(direct.begin(), direct.end(), '\f'), type == 3 ? 0 : c.brackets ? 2 : 3);
      EXPECT_GT(direct.size(), 300u);
      std::vector<std::string> shown;
      for (size_t i = boxes_before; i < boxes->shown().size(); ++i) shown.push_back(boxes->shown()[i].text);
      EXPECT_EQ(shown, type == 3 ? type3_boxes : std::vector<std::string>{});
    }
  }
}

TEST_F(PrintTest, ModeFourPlaysTheKeptPagesAndReportsPagesPastTheTable) {
  pcc->Print.PrintMode = 4;
  pcc->Print.PaperKind = 2;
  frame->form().PageCount = 2;
  frame->form().PrintPages[1] = page_metafile("page one");
  frame->form().PrintPages[2] = page_metafile("page two");
  fake::spool_range = (2u << 16) | 1u;
  print();
  EXPECT_TRUE(boxes->shown().empty());
  auto files = printed();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".pdf");
  EXPECT_EQ(pdf_pages(files[0]), 2);

  // Pages 255 and 256: the table ends at 255; 256 is reported, not read.
  frame->form().PrintPages[255] = page_metafile("page 255");
  fake::spool_range = (256u << 16) | 255u;
  boxes->script().push(win::IDOK);
  print();
  ASSERT_EQ(boxes->shown().size(), 1u);
  EXPECT_EQ(boxes->shown()[0].text, "PlayMetaFile Error(Page=256)");
  EXPECT_EQ(boxes->shown()[0].caption, "R7714070");
  EXPECT_EQ(page_entry(frame->form().PrintPages, 256), 0u);
  EXPECT_EQ(page_entry(frame->form().PrintPages, 0), 0u);
}

TEST_F(PrintTest, OtherModesGiveEmptyPagesAndACancelledSpoolPrintsNothing) {
  for (uint8_t mode : {1, 3}) {
    // Control codes to the control-code printer, drawn pages to the page printer.
    const char* printer = mode == 1 ? "Dot Folder,ESCP,C:\\OUT\\" : "Folder Printer,YPDF,C:\\OUT\\";
    platform::profile::write_private_profile_string("4070", "printer", printer, pcc->IniPath);
    pcc->Print.PrintMode = mode;
    frame->form().PageCount = 2;
    fake::spool_range = (2u << 16) | 1u;
    pcc->Print.CurrentPage = 0;
    print();
    EXPECT_TRUE(boxes->shown().empty()) << int(mode);
    EXPECT_EQ(pcc->Print.CurrentPage, 2u);
  }
  size_t jobs = printed().size();
  fake::spool_answer = 0;
  print();
  EXPECT_EQ(printed().size(), jobs);
  EXPECT_TRUE(frame->menu().items()[0].enabled);
  EXPECT_TRUE(frame->menu().command_enabled(ID_EXIT_MENU));
}

TEST_F(PrintTest, MissingPreviewPageIsReportedAndThePreviewCloses) {
  frame->form().PageCount = 1;
  boxes->script().push(win::IDOK);
  // The preview window closes on Esc; the box for the missing page first.
  HWND preview = 0;
  auto closer = [&] {
    preview = win::find_window("R4070Preview", nullptr);
    if (preview) win::post_message(preview, win::WM_CLOSE, 0, 0);
  };
  win::set_timer(0, 1, 10, [&](HWND, UINT, UINT_PTR, DWORD) { closer(); });
  win::send_message(frame->hwnd(), win::WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
  ASSERT_EQ(boxes->shown().size(), 1u);
  EXPECT_EQ(boxes->shown()[0].text, "PlayMetaFile Error(Page=1)");
  EXPECT_NE(preview, 0u);
  EXPECT_EQ(pcc->Print.cDC1.hDC, 0u);
  EXPECT_EQ(pcc->Print.DevModeHandle, 0u);
}

struct PaperCase {
  uint8_t size;
  uint16_t orientation;
  uint8_t type;
  float length, width;
};

TEST(HardCopyPaper, FollowsSizeOrientationAndPrinterType) {
  const PaperCase cases[] = {{1, 1, 1, 2160, 3060}, {1, 2, 1, 3020, 2220}, {2, 1, 2, 1105, 1615},
                             {2, 2, 3, 1535, 1225}, {1, 1, 4, 2660, 3560}, {2, 2, 4, 2035, 1725}};
  for (const auto& c : cases) {
    auto p = app4070::hard_copy_paper(c.size, c.orientation, c.type);
    EXPECT_EQ(p.length, c.length) << int(c.size) << "/" << c.orientation << "/" << int(c.type);
    EXPECT_EQ(p.width, c.width);
  }
}

TEST_F(PrintTest, HardCopyOnTypeFourPrintsTheFrameOnItsUserPaper) {
  platform::profile::write_private_profile_string("4070", "printertype", "4", pcc->IniPath);
  platform::profile::write_private_profile_string("4070", "paper", "2", pcc->IniPath);
  fake::hard_copy_size = 1;
  fake::hard_copy_orientation = 1;
  win::send_message(frame->hwnd(), win::WM_COMMAND, ID_HARDCOPY, 0);
  EXPECT_TRUE(boxes->shown().empty());
  EXPECT_EQ(fake::snaps, 1);
  EXPECT_EQ(fake::printed_windows, 1);
  EXPECT_EQ(pcc->Print.PaperSize, 0u);
  EXPECT_EQ(pcc->Print.Orientation, 1);
  EXPECT_EQ(pcc->Print.PaperLength, 2660.0f);
  EXPECT_EQ(pcc->Print.PaperWidth, 3560.0f);
  EXPECT_STREQ(pcc->Print.DocName, "HardCopy");
  EXPECT_EQ(pcc->Print.DocInfo.cbSize, 20);
  EXPECT_EQ(printed().size(), 1u);
  EXPECT_EQ(win::get_capture(), 0u);
}

TEST_F(PrintTest, CancelledOrEscapedHardCopyDialogTouchesNothing) {
  for (int answer : {64, 2}) {
    fake::hard_copy_answer = answer;
    pcc->Print.PaperLength = 1;
    win::send_message(frame->hwnd(), win::WM_COMMAND, ID_HARDCOPY, 0);
    EXPECT_EQ(fake::snaps, 0) << answer;
    EXPECT_EQ(pcc->Print.PaperLength, 1.0f);
  }
  EXPECT_TRUE(printed().empty());
}

TEST_F(PrintTest, FailedSnapIsShownAfterTheCursorIsBack) {
  fake::snap_result = FALSE;
  boxes->script().push(win::IDOK);
  win::send_message(frame->hwnd(), win::WM_COMMAND, ID_HARDCOPY, 0);
  ASSERT_EQ(boxes->shown().size(), 1u);
  EXPECT_EQ(boxes->shown()[0].text, "Fault SnapWindow()");
  EXPECT_EQ(win::get_capture(), 0u);
  EXPECT_EQ(fake::printed_windows, 0);
}

// Without a printer setting that can print (none, an undeclared printer,
// another driver than the declared one, a port on a missing drive or
// folder) the commands say so and return to the form; the printer call's
// fatal end is never reached.
TEST_F(PrintTest, WithoutAPrinterTheCommandsSaySoAndReturnToTheForm) {
  struct Case {
    const char* setting;
    const char* text;
  };
  const std::string none = "印刷装置が設定されていません。\nメニューの「印刷装置」で選んで下さい。";
  const std::string gone = "印刷装置[Gone]が見つかりません。\nメニューの「印刷装置」で選んで下さい。";
  const std::string other_driver =
      "印刷装置[Folder Printer]のドライバ[ESCP]は、\n宣言[YPDF]と違います。\nメニューの「印刷装置」で選んで下さい。";
  auto no_port = [](const std::string& port) {
    return "印刷装置[Folder Printer]の出力先[" + port + "]が、\n使えません。\nメニューの「印刷装置」で選んで下さい。";
  };
  const std::string no_drive = no_port("Q:\\X\\"), no_folder = no_port("C:\\MISSING\\"),
                    no_device = no_port("LPT1:");
  for (Case c : {Case{"", none.c_str()}, Case{"Folder Printer,,C:\\OUT\\", none.c_str()},
                 Case{"Gone,YPDF,C:\\OUT\\", gone.c_str()},
                 Case{"Folder Printer,ESCP,C:\\OUT\\", other_driver.c_str()},
                 Case{"Folder Printer,YPDF,Q:\\X\\", no_drive.c_str()},
                 Case{"Folder Printer,YPDF,C:\\MISSING\\", no_folder.c_str()},
                 Case{"Folder Printer,YPDF,LPT1:", no_device.c_str()}}) {
    platform::profile::write_private_profile_string("4070", "printer", c.setting, pcc->IniPath);
    frame->form().PageCount = 1;
    fake::spool_range = (1u << 16) | 1u;
    for (UINT command : {UINT(ID_FILE_PRINT), UINT(ID_FILE_PRINT_PREVIEW), UINT(ID_HARDCOPY)}) {
      boxes->script().push(win::IDOK);
      size_t before = boxes->shown().size();
      win::send_message(frame->hwnd(), win::WM_COMMAND, command, 0);
      ASSERT_EQ(boxes->shown().size(), before + 1) << c.setting << " " << command;
      EXPECT_EQ(boxes->shown().back().text, c.text);
      EXPECT_EQ(boxes->shown().back().caption, "R7714070");
      EXPECT_TRUE(win::is_window(frame->hwnd()));
      EXPECT_EQ(pcc->Print.cDC1.hDC, 0u);
    }
  }
  EXPECT_EQ(fake::snaps, 0);
  EXPECT_EQ(fake::spool_offered, 0u);
  EXPECT_TRUE(frame->menu().command_enabled(ID_EXIT_MENU));
  EXPECT_TRUE(printed().empty());
}

}  // namespace
}  // namespace apptest
