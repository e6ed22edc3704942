#include "platform/fs/paths.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/fs/temp_drives.h"

namespace fs = platform::fs;
using std::filesystem::path;

namespace {

class PathsTest : public ::testing::Test {
 protected:
  fs::TempDrives m_drives{"A:removable;C:fixed;D:fixed"};
  path c() const { return m_drives.folder('C'); }
};

TEST_F(PathsTest, MapsDriveLettersAndSeparators) {
  struct Case {
    const char* win;
    path native;
  } cases[] = {
      {"C:\\R77140\\DATA\\R77140.INI", c() / "R77140/DATA/R77140.INI"},
      {"c:/R77140/DATA/", c() / "R77140/DATA"},
      {"?:\\R77140\\HLP\\R77140.HLP", c() / "R77140/HLP/R77140.HLP"},
      {"D:\\x\\..\\..\\y", m_drives.folder('D') / "y"},  // ".." stops at the root
      {"C:\\a\\.\\b.  ", c() / "a/b"},                    // trailing dots and blanks dropped
      {"\\R77140", c() / "R77140"},                       // root of the current drive
      {"C:\\", c()},
  };
  for (const auto& k : cases) {
    auto got = fs::to_native(k.win);
    ASSERT_TRUE(got) << k.win;
    EXPECT_EQ(*got, k.native) << k.win;
  }
  EXPECT_FALSE(fs::to_native("E:\\x"));  // no such drive
  EXPECT_FALSE(fs::to_native(""));
  EXPECT_EQ(*fs::to_native("C:\\dev\\nul"), "/dev/null");
}

TEST_F(PathsTest, TrailBytesAreNoSeparators) {
  // ソ and 表 end in 0x5C: the names must stay whole.
  auto got = fs::to_native("C:\\ソフト\\表.txt");
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, c() / "ソフト" / "表.txt");
}

TEST_F(PathsTest, RelativePathsUseTheCurrentDirectory) {
  m_drives.map().set_current_directory("C:\\R77140\\DATA");
  EXPECT_EQ(*fs::to_native("F010.DBX"), c() / "R77140/DATA/F010.DBX");
  EXPECT_EQ(*fs::to_native("C:..\\HLP"), c() / "R77140/HLP");
  EXPECT_EQ(*fs::to_native("D:x"), m_drives.folder('D') / "x");  // other drive: its root
}

TEST_F(PathsTest, ExistingNamesAreFoundIgnoringCase) {
  std::filesystem::create_directories(c() / "R77140" / "Data");
  std::ofstream(c() / "R77140" / "Data" / "ＡＢＣ.ini") << "x";
  EXPECT_EQ(*fs::to_native("c:\\r77140\\DATA\\ａｂｃ.INI"), c() / "R77140/Data/ＡＢＣ.ini");
  // A missing name keeps its spelling, and so does everything below it.
  EXPECT_EQ(*fs::to_native("C:\\r77140\\new\\Sub"), c() / "R77140/new/Sub");
  // An exact spelling wins over another case of the same name.
  std::filesystem::create_directories(c() / "R77140" / "DATA");
  EXPECT_EQ(*fs::to_native("C:\\R77140\\DATA"), c() / "R77140/DATA");
  EXPECT_EQ(*fs::to_native("C:\\R77140\\data"), c() / "R77140/DATA");  // first in name order
}

TEST_F(PathsTest, NetworkPathsLieBelowTheRoot) {
  EXPECT_EQ(*fs::to_native("\\\\SERVER\\share\\R77140\\DATA\\"), m_drives.root() / "UNC/SERVER/share/R77140/DATA");
  EXPECT_FALSE(fs::to_native("\\\\SERVER"));
}

TEST_F(PathsTest, NativeBackToTheSystemForm) {
  EXPECT_EQ(fs::to_windows(c() / "R77140" / "DATA"), "C:\\R77140\\DATA");
  EXPECT_EQ(fs::to_windows(c()), "C:\\");
  EXPECT_EQ(fs::to_windows("/etc/passwd"), "");
}

TEST_F(PathsTest, JoinAddsOneSeparator) {
  EXPECT_EQ(fs::join("C:\\DATA", "X"), "C:\\DATA\\X");
  EXPECT_EQ(fs::join("C:\\DATA\\", "X"), "C:\\DATA\\X");
  EXPECT_EQ(fs::join("C:\\ソ", "X"), "C:\\ソ\\X");  // a trailing ソ is no separator
}

}  // namespace
