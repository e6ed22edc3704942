/*
 * Checks the log writers Spy and Dummy byte for byte against real files in temporary drive
 * folders. The fixture fixes both the date clock and the process clock, so the stamp at the head
 * of a line is predictable, and puts them back afterwards. Tests pass paths in writable arrays
 * because a leading '?' is replaced in place by a drive letter.
 */
#include "common/util/runtime/trace_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "common/util/date/clock.h"
#include "platform/fs/temp_drives.h"
#include "platform/proc/clock.h"
#include "platform/settings/settings.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "platform/win/reset.h"
#include "tests/support/scripted_boxes.h"

namespace pw = platform::win;

namespace {

// 2024-03-05 14:07:09 in Japan (05:07:09 UTC).
constexpr int64_t kNow = 1709615229;

class TraceLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    yorb::date::set_clock([] { return kNow; });
    // The first value is the same instant as above in milliseconds; the second is the number that
    // appears in the last field of the stamps. The previous clock is kept so that TearDown can
    // restore it.
    m_previous_clock = platform::proc::set_clock(std::make_shared<platform::proc::FixedClock>(kNow * 1000, 1234567));
    pw::reset_beeps();
  }
  void TearDown() override {
    yorb::date::set_clock({});
    platform::proc::set_clock(m_previous_clock);
    pw::reset_window_system();
  }

  // Binary mode keeps \r\n as written. A file that cannot be opened also reads as an empty string,
  // so a test that expects an empty file has to check separately that it exists.
  std::string read(const std::string& name) {
    std::ifstream f(m_drives.folder('C') / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }

  // As a member, the drive table is set up before SetUp runs and lasts until after TearDown.
  platform::fs::TempDrives m_drives{"A:removable;C:fixed;D:fixed"};
  std::shared_ptr<platform::proc::Clock> m_previous_clock;
};

TEST_F(TraceLogTest, StampIsTwentySevenCharacters) {
  // The last field is right-aligned in ten columns, enough for the largest 32-bit value: 1 + 5 * 3
  // + 10 + 1 = 27 characters.
  EXPECT_EQ(yorb::runtime::trace_stamp(3, 5, 14, 7, 9, 1234567), "[03:05:14:07:09:   1234567]");
  EXPECT_EQ(yorb::runtime::trace_stamp(12, 31, 0, 0, 0, 4294967295u), "[12:31:00:00:00:4294967295]");
}

TEST_F(TraceLogTest, QuestionMarkBecomesTheFirstFixedDriveInTheCallersBuffer) {
  char path[] = "?:\\SPY.LOG";
  Spy(path, "接続 start");
  // A: is removable and is passed over, so C: is the first match. The later calls receive a path
  // that is already resolved.
  EXPECT_STREQ(path, "C:\\SPY.LOG");
  Spy(path, "");
  // A line break inside the text is written as it is, and the second half gets no stamp of its
  // own.
  Spy(path, "two\r\nlines");
  EXPECT_EQ(read("SPY.LOG"),
            "[03:05:14:07:09:   1234567]接続 start\r\n"
            "[03:05:14:07:09:   1234567]\r\n"
            "[03:05:14:07:09:   1234567]two\r\nlines\r\n");
}

// The stamp's time is that of the TimeZone setting, whatever TZ says.
TEST_F(TraceLogTest, StampFollowsTheTimeZoneSettingNotTz) {
  const char* old_tz = std::getenv("TZ");
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  std::string saved = old_tz ? old_tz : "";
  setenv("TZ", "America/New_York", 1);
  char path[] = "C:\\ZONE.LOG";
  Spy(path, "tokyo");
  // The instant is unchanged; the hour alone moves from 14 to 05, as Japan is nine hours ahead of
  // UTC.
  platform::settings::set_override("TimeZone", "UTC");
  Spy(path, "utc");
  // TearDown resets neither the settings nor TZ, so the test has to undo both itself.
  platform::settings::clear_overrides();
  if (old_tz) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  EXPECT_EQ(read("ZONE.LOG"),
            "[03:05:14:07:09:   1234567]tokyo\r\n"
            "[03:05:05:07:09:   1234567]utc\r\n");
}

TEST_F(TraceLogTest, DummyCreatesTheFileButWritesNothing) {
  char path[] = "C:\\DUMMY.LOG";
  Dummy(path, "ignored");
  EXPECT_TRUE(std::filesystem::exists(m_drives.folder('C') / "DUMMY.LOG"));
  EXPECT_EQ(read("DUMMY.LOG"), "");
  Spy(path, "x");
  const std::string before = read("DUMMY.LOG");
  // Opening an existing file through Dummy must not truncate it, so the line Spy wrote has to
  // survive.
  Dummy(path, "ignored");
  EXPECT_EQ(read("DUMMY.LOG"), before);
}

TEST_F(TraceLogTest, AFileThatCannotBeOpenedIsReportedPerCall) {
  // One answer is queued for each failing call: the first path names a missing folder, the second
  // a drive that is not in the table.
  testsupport::ScriptedBoxes boxes({pw::IDOK, pw::IDOK});
  char missing_folder[] = "C:\\NOPE\\SPY.LOG";
  Spy(missing_folder, "lost");
  char no_drive[] = "Q:\\SPY.LOG";
  Dummy(no_drive, "");
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].text, "デバック環境と違います。(C:\\NOPE\\SPY.LOG)");
  EXPECT_EQ(boxes.shown()[0].caption, "Yorb32");
  EXPECT_EQ(boxes.shown()[0].style, pw::MB_OK | pw::MB_ICONSTOP);
  EXPECT_EQ(boxes.shown()[1].text, "デバック環境と違います。(Q:\\SPY.LOG)");
  EXPECT_TRUE(pw::beeps().empty());
}

}  // namespace
