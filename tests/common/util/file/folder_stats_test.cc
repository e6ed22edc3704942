/*
 * Checks the two folder statistics against one small tree, built afresh before each test. The tree
 * mixes plain, empty, dot-named, locked and linked entries so that the two results differ: three
 * files are counted, while the sizes add up to 22 bytes.
 */
#include "common/util/file/folder_stats.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "file_fixture.h"

namespace {

class FolderStatsTest : public filetest::DriveTest {
 protected:
  void SetUp() override {
    write("C:\\T\\A.TXT", "12345");         // counted, 5 bytes
    write("C:\\T\\EMPTY.TXT", "");          // not counted
    write("C:\\T\\.hidden", "123");         // not counted, 3 bytes
    write("C:\\T\\SUB\\B.TXT", "1234567");  // counted, 7 bytes
    write("C:\\T\\SUB\\C\\D.TXT", "12");    // counted, 2 bytes
    write("C:\\T\\.git\\E.TXT", "1");       // not counted, 1 byte
    write("C:\\T\\LOCKED\\F.TXT", "1234");  // folder not entered for the count, 4 bytes
    // The mode changes after F.TXT is written, because a folder without write permission takes no
    // new files.
    chmod(native("C:\\T\\LOCKED").c_str(), 0555);
    write("C:\\OUTSIDE\\G.TXT", "outside, never reached");
    // Following the link would raise the count to 4.
    std::filesystem::create_directory_symlink(native("C:\\OUTSIDE"), native("C:\\T") / "LINK");
  }
};

TEST_F(FolderStatsTest, FileCountCountsNonEmptyFilesOfPlainFolders) {
  EXPECT_EQ(FileCount(0, "C:\\T"), 3);
  EXPECT_EQ(FileCount(0, "C:\\T\\SUB"), 2);
  EXPECT_EQ(FileCount(0, "C:\\NOWHERE"), 0);
}

TEST_F(FolderStatsTest, GetFolderSizeAddsEveryFileButFollowsNoLink) {
  EXPECT_EQ(GetFolderSize(0, "C:\\T"), 5u + 3 + 7 + 2 + 1 + 4);
  EXPECT_EQ(GetFolderSize(0, "c:\\t\\sub"), 9u);
  EXPECT_EQ(GetFolderSize(0, "C:\\NOWHERE"), 0u);
}

}  // namespace
