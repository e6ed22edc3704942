/*
 * Checks how a browser version is found and split: the text comes from the first ini file that has
 * a Version entry, and is then parsed into four numbers. The last test runs against whatever
 * browser the machine has, so it checks just that the result agrees with the numbers.
 */
#include "common/util/sysinfo/browser_version.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
namespace ys = yorb::sysinfo;

namespace {

TEST(BrowserVersionTest, FourNumbersFromTheVersionText) {
  struct Case {
    const char* text;
    DWORD n[4];
  };
  // Parts that are absent or do not start with a digit give 0, and letters after the digits are
  // dropped, so "0esr" reads as 0.
  const Case cases[] = {
      {"9.11.19041.0", {9, 11, 19041, 0}},
      {"115.5.0esr", {115, 5, 0, 0}},
      {"8", {8, 0, 0, 0}},
      {"beta", {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    DWORD n[4] = {};
    DWORD* out[4] = {&n[0], &n[1], &n[2], &n[3]};
    ys::read_version_numbers(c.text, out);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(n[i], c.n[i]) << c.text << " #" << i;
  }
}

TEST(BrowserVersionTest, TheFirstApplicationIniWithAVersionWins) {
  // The process id in the folder name keeps test runs in parallel processes apart.
  fs::path dir = fs::temp_directory_path() / ("yorb-browser-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "empty.ini") << "[App]\nName=Other\n";
  std::ofstream(dir / "application.ini") << "[App]\nVendor=Mozilla\nVersion=115.5.0esr\n";
  // A missing file and a file without a Version line are both skipped rather than ending the
  // search.
  EXPECT_EQ(ys::browser_version_text({dir / "missing.ini", dir / "empty.ini", dir / "application.ini"}),
            "115.5.0esr");
  EXPECT_EQ(ys::browser_version_text({dir / "missing.ini"}), std::nullopt);
  fs::remove_all(dir);
}

TEST(BrowserVersionTest, ResultSaysWhetherAllFourStayedZero) {
  DWORD a = 0, b = 0, c = 0, d = 0;
  BYTE r = GetInternetExplorerVersion(&a, &b, &c, &d);
  // The return value is 1 when no version was found, not when one was.
  EXPECT_EQ(r, (a | b | c | d) == 0 ? 1 : 0);
}

}  // namespace
