/*
 * Checks the search for the first drive of a given type code, using temporary drive tables. The
 * result is the letter's character code, or 0 when no drive has that type.
 */
#include "common/util/sysinfo/drive_letter.h"

#include <gtest/gtest.h>

#include "platform/fs/temp_drives.h"

namespace {

TEST(DriveLetterTest, FirstDriveOfEachTypeFromTheDriveTable) {
  platform::fs::TempDrives drives("A:removable;C:fixed;D:fixed;E:cdrom;F:ramdisk");
  // C: and D: are both fixed, and the earlier letter wins.
  EXPECT_EQ(DriveLetter(3), 'C');  // 67
  EXPECT_EQ(DriveLetter(2), 'A');
  EXPECT_EQ(DriveLetter(5), 'E');
  EXPECT_EQ(DriveLetter(6), 'F');
  EXPECT_EQ(DriveLetter(4), 0);  // no network drive
}

TEST(DriveLetterTest, NoFixedDriveAtAll) {
  platform::fs::TempDrives drives("A:removable");
  EXPECT_EQ(DriveLetter(3), 0);
}

}  // namespace
