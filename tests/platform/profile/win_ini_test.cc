/*
 * Printers are declared, made the default and removed in the WIN.INI of a temporary C: drive, and
 * the results are read back both through the printer functions and as plain profile entries. The
 * steps of the first test build on one another, so their order matters. The other tests cover
 * where the file lies and how a device line is split.
 */
#include "platform/profile/win_ini.h"

#include <gtest/gtest.h>

#include "platform/fs/temp_drives.h"
#include "platform/profile/profile.h"
#include "platform/settings/settings.h"

namespace pp = platform::profile;

namespace {

TEST(WinIniTest, PrinterDeclarations) {
  platform::fs::TempDrives drives;
  std::filesystem::create_directories(drives.folder('C') / "WINDOWS");
  EXPECT_EQ(*pp::win_ini_path(), drives.folder('C') / "WINDOWS" / "WIN.INI");
  EXPECT_EQ(pp::default_printer_device(), "");
  EXPECT_TRUE(pp::declare_printer({"ページプリンタ", "pdf", "FILE:"}));
  EXPECT_TRUE(pp::declare_printer({"Dot", "escp", "LPT1:"}));
  // Only a declared printer can become the default.
  EXPECT_FALSE(pp::set_default_printer("Unknown"));
  EXPECT_TRUE(pp::set_default_printer("ページプリンタ"));
  EXPECT_EQ(pp::default_printer_device(), "ページプリンタ,pdf,FILE:");
  char buf[80];
  // Reads the entry itself: the default is kept as "device" in the Windows section. Had it been
  // missing, ",,," would come back.
  pp::get_profile_string("Windows", "device", ",,,", buf, sizeof buf);
  EXPECT_STREQ(buf, "ページプリンタ,pdf,FILE:");
  auto list = pp::declared_printers();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].name, "Dot");
  EXPECT_EQ(list[1].driver, "escp");
  EXPECT_EQ(list[1].port, "LPT1:");
  // Declaring also fills PrinterPorts, where 15 and 45 follow driver and port.
  EXPECT_EQ(pp::Profile(*pp::win_ini_path()).get("PrinterPorts", "dot"), "escp,LPT1:,15,45");
  EXPECT_TRUE(pp::remove_printer("ページプリンタ"));
  // Removing the default printer clears the default too; Dot does not take its place.
  EXPECT_EQ(pp::default_printer_device(), "");
  EXPECT_EQ(pp::declared_printers().size(), 1u);
}

TEST(WinIniTest, FileComesFromTheSettings) {
  platform::fs::TempDrives drives;
  platform::settings::set_override("WinIniPath", "C:\\PROFILE\\USER.INI");
  EXPECT_EQ(*pp::win_ini_path(), drives.folder('C') / "PROFILE" / "USER.INI");
  // Overrides outlive the test body, so they are cleared for the tests that follow.
  platform::settings::clear_overrides();
}

TEST(WinIniTest, DeviceLinesSplitAtCommas) {
  EXPECT_EQ(pp::split_device_line("a, b ,c"), (std::vector<std::string>{"a", "b", "c"}));
  // Empty fields count: three commas give four fields.
  EXPECT_EQ(pp::split_device_line(",,,"), (std::vector<std::string>{"", "", "", ""}));
  EXPECT_EQ(pp::split_device_line("表,x"), (std::vector<std::string>{"表", "x"}));
}

}  // namespace
