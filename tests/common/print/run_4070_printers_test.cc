// The printers scripts/run-4070.sh declares, on a Japanese desktop: where a
// CUPS scheduler runs, its queue is declared with the scheduler in the
// settings, and a page printed through the printer call on that
// declaration arrives in the queue.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/print/multi_calls.h"
#include "common/print/mode_aware_calls.h"
#include "common/print/printer_dc_calls.h"
#include "common/print/spool_replay.h"
#include "platform/profile/profile.h"
#include "platform/settings/settings.h"
#include "tests/common/print/print_fixture.h"
#include "tests/support/cups_env.h"

namespace printtest {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The value of `key=` in a settings file, or empty.
std::string setting_in(const std::string& text, const std::string& key) {
  size_t at = text.find("\n" + key + "=");
  if (at == std::string::npos) at = text.rfind(key + "=", 0) == 0 ? 0 : std::string::npos;
  else ++at;
  if (at == std::string::npos) return {};
  at += key.size() + 1;
  return text.substr(at, text.find('\n', at) - at);
}

class Run4070PrintersTest : public PrintTest {
 protected:
  void TearDown() override {
    if (pc.cDC1.hDC) gdi::delete_dc(pc.cDC1.hDC);
    platform::settings::clear_overrides();
    PrintTest::TearDown();
  }
};

// Its queue is declared as what it is: the raw queue as a control-code
// printer (its jobs go to the printer unfiltered), a page printer's queue
// (chosen as the default destination) as a page printer; a page printed
// through the printer call on that declaration arrives in the queue.
TEST_F(Run4070PrintersTest, TheSchedulersQueueIsDeclaredAsWhatItIsAndAPrintReachesIt) {
  const testsupport::CupsEnv& cups = testsupport::cups_env();
  struct Case {
    std::string default_queue;  // LPDEST; none: the first queue that takes jobs
    std::string queue, driver;
  };
  for (const Case& c : {Case{"", cups.queue, "ESCP"}, Case{cups.page_queue, cups.page_queue, "YPDF"}}) {
    SCOPED_TRACE(c.queue);
    fs::path var = m_drives.root() / ("var-" + c.driver);
    fs::create_directories(var);
    fs::path settings = var / "r77140-4070.conf";
    std::ofstream(settings).close();
    fs::path script = fs::path(PRINT_REFERENCE_DIR) / ".." / ".." / ".." / ".." / "scripts" / "run-4070.sh";
    std::string destination = c.default_queue.empty() ? "env -u LPDEST -u PRINTER" : "LPDEST='" + c.default_queue + "'";
    std::string command = destination + " LC_ALL=ja_JP.UTF-8 CUPS_SERVER='" + cups.socket + "' bash '" +
                          script.string() + "' --declare-printers '" + var.string() + "' '" + settings.string() +
                          "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    std::string win_ini = read_text(var / "WIN.INI");
    const std::string declared = c.driver + ",CUPS:" + c.queue;
    ASSERT_NE(win_ini.find("\r\nCUPS Printer=" + declared + "\r\n"), std::string::npos) << win_ini;
    std::string conf = read_text(settings);
    ASSERT_EQ(setting_in(conf, "CupsServer"), cups.socket) << conf;
    ASSERT_EQ(setting_in(conf, "WinIniPath"), (var / "WIN.INI").string()) << conf;

    // 4070 reads these settings; its printer is the one the menu chose.
    platform::settings::set_override("WinIniPath", setting_in(conf, "WinIniPath"));
    platform::settings::set_override("CupsServer", setting_in(conf, "CupsServer"));
    fs::create_directories(m_drives.folder('C') / "R77140" / "DATA");
    const char* ini = "C:\\R77140\\DATA\\R77140.INI";
    platform::profile::write_private_profile_string("4070", "printer", ("CUPS Printer," + declared).c_str(), ini);
    pc.PrinterType = 1;
    pc.Orientation = 1;
    pc.PaperSize = 9;
    ASSERT_TRUE(GetPrinterCDC(0, "c", ini, "4070", &pc));
    std::string title = "run-4070-" + c.driver + "-" + std::to_string(::getpid());
    if (c.driver == "YPDF") {
      ASSERT_NO_FATAL_FAILURE(print_drawn_page(pc, title));
    } else {
      gdi::start_doc(pc.cDC1.hDC, title.c_str());
      pc.PrintMode = 1;
      PasThrCon(&pc, &pc.CodeInit.count);
      ASSERT_GT(gdi::end_doc(pc.cDC1.hDC), 0);
    }
    gdi::delete_dc(pc.cDC1.hDC);
    pc.cDC1.hDC = 0;
    testsupport::CupsJob job = testsupport::wait_for_cups_job(title);
    if (c.driver == "YPDF") {
      EXPECT_EQ(job.content_type, "application/pdf");
      EXPECT_EQ(job.data.substr(0, 5), "%PDF-");
    } else {
      EXPECT_EQ(hex(job.data), "1B 7E 01 00 00");
    }
  }
}

// The run command declares its own printers and leaves the rest of the
// user's WIN.INI as it stands: their printers, their default, other
// sections, comments and blank lines; run twice, its printers are there
// once. Without a WIN.INI it makes one whose default is its folder printer.
TEST_F(Run4070PrintersTest, TheUsersWinIniIsKept) {
  fs::path var = m_drives.root() / "var";
  fs::create_directories(var);
  fs::path settings = var / "r77140-4070.conf";
  fs::path script = fs::path(PRINT_REFERENCE_DIR) / ".." / ".." / ".." / ".." / "scripts" / "run-4070.sh";
  auto declare = [&] {
    std::ofstream(settings).close();
    std::string command = "CUPS_SERVER=/nonexistent/cups.sock bash '" + script.string() + "' --declare-printers '" +
                          var.string() + "' '" + settings.string() + "' > /dev/null";
    return std::system(command.c_str());
  };
  ASSERT_EQ(declare(), 0);
  EXPECT_EQ(read_text(var / "WIN.INI"),
            "[devices]\r\nFolder Printer=YPDF,C:\\PRINTED\\\r\nDot Printer=ESCP,C:\\PRINTED\\\r\n"
            "[windows]\r\ndevice=Folder Printer,YPDF,C:\\PRINTED\\\r\n");

  const std::string users =
      "; my printers\r\n[Windows]\r\nDevice=My Laser,YPDF,C:\\MINE\\\r\nload=\r\n\r\n[Devices]\r\n"
      "My Laser=YPDF,C:\\MINE\\\r\nCUPS Printer=YPDF,CUPS:gone\r\n[PrinterPorts]\r\nMy Laser=YPDF,C:\\MINE\\,15,45\r\n";
  std::ofstream(var / "WIN.INI", std::ios::binary) << users;
  ASSERT_EQ(declare(), 0);
  ASSERT_EQ(declare(), 0);
  EXPECT_EQ(read_text(var / "WIN.INI"),
            "; my printers\r\n[Windows]\r\nDevice=My Laser,YPDF,C:\\MINE\\\r\nload=\r\n\r\n[Devices]\r\n"
            "My Laser=YPDF,C:\\MINE\\\r\nFolder Printer=YPDF,C:\\PRINTED\\\r\nDot Printer=ESCP,C:\\PRINTED\\\r\n"
            "[PrinterPorts]\r\nMy Laser=YPDF,C:\\MINE\\,15,45\r\n");
}

}  // namespace
}  // namespace printtest
