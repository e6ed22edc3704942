/*
 * Writes a COLORS.INI on a temporary drive C, lets AppliColorSet read it and checks the system
 * colours it leaves. Each key's value comes from its place in kKeys, so a colour can be traced
 * back to its key. Teardown puts colours and window state back, because both outlast a test.
 */
#include "common/util/process/system_colors.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/fs/temp_drives.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "platform/win/reset.h"
#include "tests/support/scripted_boxes.h"

namespace pw = platform::win;
namespace yp = yorb::process;

namespace {

// The order counts: the key at place i, counted from 1, gets red i, and the expected colours below
// rest on that.
const char* const kKeys[] = {"Background", "AppWorkspace", "Window", "WindowText", "Menu", "MenuText",
                             "ActiveTitle", "InactiveTitle", "TitleText", "ActiveBorder", "InactiveBorder",
                             "WindowFrame", "Scrollbar", "ButtonFace", "ButtonShadow", "ButtonText", "GrayText",
                             "Hilight", "HilightText", "InactiveTitleText", "ButtonHilight"};

class SystemColorsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    yp::reset_sys_colors();
    pw::reset_window_system();
  }
  // Every key "i 0 0" except `skip`; Menu is "255 128.9 300".
  void write_ini(const char* skip = nullptr) {
    std::ofstream f(m_drives.folder('C') / "COLORS.INI");
    f << "[WIN31colors]\r\n";
    int i = 0;
    for (const char* k : kKeys) {
      // Counted before the skip, so that the keys after a missing one keep their numbers.
      ++i;
      if (skip && std::string(k) == skip) continue;
      if (std::string(k) == "Menu")
        f << k << "=255 128.9 300\r\n";
      else
        f << k << "=" << i << " 0 0\r\n";
    }
  }
  platform::fs::TempDrives m_drives{"C:fixed"};
};

TEST_F(SystemColorsTest, AllTwentyOneColoursAreSetTogether) {
  write_ini();
  AppliColorSet(0, "R7714070", "C:\\COLORS.INI");
  // Red is the lowest byte, then green, then blue; 128.9 loses its fraction.
  EXPECT_EQ(yp::sys_color(4), 255u + 128u * 256 + 44u * 65536);  // Menu; 300 wraps to 44
  EXPECT_EQ(yp::sys_color(1), 1u);                                // Background, the first key
  EXPECT_EQ(yp::sys_color(20), 21u);                              // ButtonHilight, the last
  EXPECT_EQ(yp::sys_color(0), 13u);                               // Scrollbar, the 13th key
}

TEST_F(SystemColorsTest, AMissingKeyIsNamedAndNoColourChanges) {
  write_ini("Menu");
  // Background has a valid entry in the file, so an unchanged value shows that nothing is applied
  // before all keys are found.
  const COLORREF before = yp::sys_color(1);
  testsupport::ScriptedBoxes boxes({pw::IDOK});
  AppliColorSet(0, "R7714070", "C:\\COLORS.INI");
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "[C:\\COLORS.INI]\n[WIN31colors]\n[Menu             ]\nが有りません。");
  EXPECT_EQ(boxes.shown()[0].caption, "R7714070");
  EXPECT_EQ(yp::sys_color(1), before);
}

}  // namespace
