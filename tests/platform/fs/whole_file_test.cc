/*
 * Checks on a real temporary folder that a file written through WholeFile takes its name in one
 * step, at commit, and otherwise leaves what was there before. Each test sets up the old state
 * first, writes through a WholeFile, then compares both the contents and the folder's listing, so
 * that a leftover temporary file shows up too.
 */
#include "platform/fs/whole_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fsys = std::filesystem;

class WholeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs apart; the folder is cleared first because an earlier
    // process may have had the same id.
    m_dir = fsys::temp_directory_path() / ("whole-file-" + std::to_string(::getpid()));
    fsys::remove_all(m_dir);
    fsys::create_directories(m_dir / "outside");
  }
  void TearDown() override { fsys::remove_all(m_dir); }
  static std::string read(const fsys::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  std::vector<std::string> names() const {
    std::vector<std::string> v;
    for (auto& e : fsys::directory_iterator(m_dir)) v.push_back(e.path().filename().string());
    // Directory iteration has no set order, so the names are sorted to compare with a literal
    // list.
    std::sort(v.begin(), v.end());
    return v;
  }
  fsys::path m_dir;
};

TEST_F(WholeFileTest, TheNameAppearsOnlyWhenCommittedAndReplacesALinkNotItsTarget) {
  std::ofstream(m_dir / "outside" / "victim") << "keep";
  fsys::create_symlink(m_dir / "outside" / "victim", m_dir / "name");
  {
    platform::fs::WholeFile f(AT_FDCWD, (m_dir / "name").string(), 0600);
    ASSERT_TRUE(f.is_open());
    ASSERT_TRUE(f.write("new", 3));
    EXPECT_EQ(read(m_dir / "name"), "keep");  // still the link's target
    ASSERT_TRUE(f.commit());
  }
  EXPECT_FALSE(fsys::is_symlink(m_dir / "name"));
  EXPECT_EQ(read(m_dir / "name"), "new");
  EXPECT_EQ(read(m_dir / "outside" / "victim"), "keep");
  struct stat st;
  ASSERT_EQ(stat((m_dir / "name").c_str(), &st), 0);
  // The 0600 asked for above must hold on the committed file: no bit for group or others.
  EXPECT_EQ(st.st_mode & 077, 0u);
  EXPECT_EQ(names(), (std::vector<std::string>{"name", "outside"}));
}

TEST_F(WholeFileTest, AFileNotCommittedLeavesNothingAndTheOldFileStays) {
  std::ofstream(m_dir / "name") << "old";
  {
    platform::fs::WholeFile f(AT_FDCWD, (m_dir / "name").string(), 0644);
    ASSERT_TRUE(f.write("half", 4));
  }
  EXPECT_EQ(read(m_dir / "name"), "old");
  EXPECT_EQ(names(), (std::vector<std::string>{"name", "outside"}));
  // A folder in the way: the commit fails and takes its temporary file with it.
  fsys::create_directories(m_dir / "folder");
  // This object is still alive when the names are listed below, so the removal has to come from
  // commit() and not from the destructor.
  platform::fs::WholeFile f(AT_FDCWD, (m_dir / "folder").string(), 0644);
  ASSERT_TRUE(f.write("x", 1));
  EXPECT_FALSE(f.commit());
  EXPECT_NE(f.error(), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"folder", "name", "outside"}));
}

}  // namespace
