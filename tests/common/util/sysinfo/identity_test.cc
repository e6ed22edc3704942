/*
 * Checks the calls that report the computer name, the logon name and the system's bit width. The
 * name calls take the buffer size through a pointer and write a length back, but they count
 * differently: on success the computer name leaves out the NUL and the logon name includes it. The
 * fixture overrides the computer name, while the logon name is that of the user running the tests.
 */
#include "common/util/sysinfo/identity.h"

#include <gtest/gtest.h>

#include "common/util/runtime/last_error.h"
#include "platform/proc/identity.h"
#include "platform/settings/settings.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "tests/support/scripted_boxes.h"

namespace pw = platform::win;
namespace rt = yorb::runtime;

namespace {

class IdentityTest : public ::testing::Test {
 protected:
  // The override is in lower case so that the upper-case result shows the conversion.
  void SetUp() override { platform::settings::set_override("ComputerName", "yorbpc01"); }
  void TearDown() override { platform::settings::clear_overrides(); }
};

TEST_F(IdentityTest, ComputerNameWithTheSizeInAndOut) {
  char buf[32] = {};
  DWORD size = sizeof buf;
  ASSERT_EQ(GetCompName(0, "c", buf, &size), TRUE);
  EXPECT_STREQ(buf, "YORBPC01");
  EXPECT_EQ(size, 8u);
  // The eight characters of the name need nine bytes. On failure the size becomes the room
  // required, NUL included, so a caller can retry with it.
  size = 8;  // no room for the NUL
  EXPECT_EQ(GetCompName(0, "c", buf, &size), FALSE);
  EXPECT_EQ(size, 9u);
  EXPECT_EQ(rt::last_error(), rt::ERROR_BUFFER_OVERFLOW);
}

TEST_F(IdentityTest, LogOnNameCountsItsNul) {
  const std::string user = platform::proc::user_name();
  // The failure test below relies on this too: a non-empty name cannot fit in one byte.
  ASSERT_FALSE(user.empty());
  char buf[256] = {};
  DWORD size = sizeof buf;
  ASSERT_EQ(GetLogOnName(0, "R7714070", buf, &size), TRUE);
  EXPECT_EQ(buf, user);
  EXPECT_EQ(size, user.size() + 1);
}

TEST_F(IdentityTest, LogOnNameFailureShowsTheSystemText) {
  testsupport::ScriptedBoxes boxes({pw::IDOK});
  char buf[1];
  DWORD size = 1;
  EXPECT_EQ(GetLogOnName(0, "R7714070", buf, &size), FALSE);
  // The required size comes back even though the call fails and shows a box.
  EXPECT_EQ(size, platform::proc::user_name().size() + 1);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, rt::system_text(rt::ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(boxes.shown()[0].caption, "R7714070");
  EXPECT_EQ(boxes.shown()[0].style, pw::MB_OK);
  EXPECT_TRUE(pw::beeps().empty());
}

TEST_F(IdentityTest, SixtyFourBitSystem) { EXPECT_EQ(GetOsBit(), 64); }

}  // namespace
