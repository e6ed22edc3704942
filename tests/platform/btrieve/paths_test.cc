// Data files named the system's way: drive letters through the drive
// table, relative names from the set directory, Shift-JIS folder names
// whose second byte is a backslash.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs/temp_drives.h"
#include "tests/platform/btrieve/btr_test_util.h"

namespace {

using namespace btrieve;
using btrtest::BtrFile;
using btrtest::Seg;

TEST(Paths, DriveLetterNamesLandInTheDriveFolder) {
  platform::fs::TempDrives drives("C:fixed");
  std::filesystem::create_directories(drives.folder('C') / "R77140" / "DATA");
  BtrFile f;
  std::string spec = btrtest::create_buffer(4, 512, 0, {{Seg{1, 2, 0}}});
  ASSERT_EQ(f.create("C:\\R77140\\DATA\\F010.DBX", spec), 0);
  EXPECT_TRUE(std::filesystem::exists(drives.folder('C') / "R77140" / "DATA" / "F010.DBX"));
  ASSERT_EQ(f.open("c:\\r77140\\data\\f010.dbx"), 0);
  ASSERT_EQ(f.insert("ab.."), 0);
  ASSERT_EQ(f.close(), 0);

  // Set directory, then a bare name.
  uint8_t dir[255] = "C:\\R77140\\DATA";
  uint32_t len = 0;
  ASSERT_EQ(BTRCALL(kSetDirectory, nullptr, nullptr, &len, dir, 255, 0), 0);
  ASSERT_EQ(f.open("F010.DBX"), 0);
  ASSERT_EQ(f.get(kGetEqual, 0, "ab"), 0);
  f.close();
  uint8_t back[255] = {};
  ASSERT_EQ(BTRCALL(kGetDirectory, nullptr, nullptr, &len, back, 255, 0), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back)), (drives.folder('C') / "R77140" / "DATA").string());
  uint8_t missing[255] = "C:\\NOWHERE";
  EXPECT_EQ(BTRCALL(kSetDirectory, nullptr, nullptr, &len, missing, 255, 0), kDirectoryError);
}

TEST(Paths, ShiftJisFolderWithABackslashTrailByte) {
  platform::fs::TempDrives drives("C:fixed");
  // "ソ" is 0x83 0x5C: its second byte must not split the name.
  std::string folder = "\x83\x5C\x95\x5C";  // ソ表
  std::filesystem::create_directories(drives.folder('C') / folder);
  BtrFile f;
  ASSERT_EQ(f.create("C:\\" + folder + "\\F020.DBX", btrtest::create_buffer(4, 512, 0, {{Seg{1, 2, 0}}})), 0);
  EXPECT_TRUE(std::filesystem::exists(drives.folder('C') / folder / "F020.DBX"));
}

TEST(Paths, UnknownDriveIsAnInvalidName) {
  platform::fs::TempDrives drives("C:fixed");
  BtrFile f;
  EXPECT_EQ(f.open("Q:\\DATA\\F010.DBX"), kInvalidFileName);
}

}  // namespace
