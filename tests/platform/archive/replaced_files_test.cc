// Files that a command writes anew over old ones: an archive after a, u
// and d, an extracted file over an old file. They keep the old file's
// permissions; a link to an archive stays a link and the archive it names
// is the one changed. The rewrite goes through a file beside the archive,
// holding no more than pieces of it in memory.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include "archive_fixture.h"
#include "tests/support/peak_memory.h"

namespace {

using namespace archivetest;

mode_t mode_of(const fsys::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

class ReplacedFiles : public ArchiveTest {
 protected:
  void SetUp() override {
    write_file(c() / "SRC" / "a.txt", "old a");
    write_file(c() / "SRC" / "b.txt", "bee");
    write_file(c() / "NEW" / "a.txt", "new a");
    write_file(c() / "NEW" / "c.txt", "sea");
    ASSERT_EQ(jlha(c() / "SRC", "c2q " + quote(c() / "M.LZH") + " a.txt b.txt"), 0);
    // Newer than its entry, so that u replaces it.
    struct timespec later[2] = {{std::time(nullptr) + 3600, 0}, {std::time(nullptr) + 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (c() / "NEW" / "a.txt").c_str(), later, 0), 0);
  }
};

TEST_F(ReplacedFiles, ARewrittenArchiveKeepsItsMode) {
  struct Case {
    const char* line;
    mode_t mode;
  };
  for (const Case& k : {Case{"a C:\\M.LZH C:\\NEW\\ c.txt", 0600}, Case{"u C:\\M.LZH C:\\NEW\\ a.txt", 0640},
                        Case{"d C:\\M.LZH b.txt", 0604}, Case{"a C:\\M.LZH C:\\NEW\\ a.txt", 0755}}) {
    ASSERT_EQ(::chmod((c() / "M.LZH").c_str(), k.mode), 0);
    std::string out;
    ASSERT_EQ(run(k.line, &out), 0) << k.line << "\n" << out;
    EXPECT_EQ(out.find("Not newer"), std::string::npos) << out;
    EXPECT_EQ(mode_of(c() / "M.LZH"), k.mode) << k.line;
  }
  EXPECT_EQ(shell("lhasa t " + quote(c() / "M.LZH")), 0);
}

TEST_F(ReplacedFiles, AnExtractedFileKeepsTheModeOfTheFileItReplaces) {
  write_file(c() / "OUT" / "a.txt", "older");
  ASSERT_EQ(::chmod((c() / "OUT" / "a.txt").c_str(), 0600), 0);
  write_file(c() / "OUT" / "b.txt", "older");
  ASSERT_EQ(::chmod((c() / "OUT" / "b.txt").c_str(), 0751), 0);
  std::string out;
  ASSERT_EQ(run("x C:\\M.LZH C:\\OUT\\", &out), 0) << out;
  EXPECT_EQ(read_file(c() / "OUT" / "a.txt"), "old a");
  EXPECT_EQ(mode_of(c() / "OUT" / "a.txt"), 0600u);
  EXPECT_EQ(mode_of(c() / "OUT" / "b.txt"), 0751u);
}

// A link to an archive: the archive it names takes the change and the
// link stays; a link to nothing is refused and left as it is.
TEST_F(ReplacedFiles, ALinkToAnArchiveUpdatesTheArchiveItNames) {
  fsys::create_directories(c() / "REAL");
  fsys::rename(c() / "M.LZH", c() / "REAL" / "M.LZH");
  fsys::create_symlink(c() / "REAL" / "M.LZH", c() / "L.LZH");
  ASSERT_EQ(::chmod((c() / "REAL" / "M.LZH").c_str(), 0600), 0);
  std::string out;
  ASSERT_EQ(run("a C:\\L.LZH C:\\NEW\\ c.txt", &out), 0) << out;
  ASSERT_EQ(run("d C:\\L.LZH b.txt", &out), 0) << out;
  EXPECT_TRUE(fsys::is_symlink(c() / "L.LZH"));
  EXPECT_EQ(mode_of(c() / "REAL" / "M.LZH"), 0600u);
  std::string listed = shell_output("lhasa l " + quote(c() / "REAL" / "M.LZH"));
  EXPECT_NE(listed.find("c.txt"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("b.txt"), std::string::npos) << listed;

  fsys::create_symlink(c() / "NOWHERE.LZH", c() / "D.LZH");
  EXPECT_EQ(run("a C:\\D.LZH C:\\NEW\\ c.txt", &out), kCannotOpen) << out;
  EXPECT_TRUE(fsys::is_symlink(c() / "D.LZH"));
  EXPECT_FALSE(fsys::exists(c() / "NOWHERE.LZH"));
}

// Adding a small file to an archive of 96 MB holds pieces of it, not the
// archive (it was held about three times over).
TEST_F(ReplacedFiles, AddingToALargeArchiveHoldsOnlyPiecesOfIt) {
  for (int i = 0; i < 3; ++i) write_file(c() / "BIG" / ("part" + std::to_string(i)), random_bytes(32 << 20, i));
  std::string out;
  ASSERT_EQ(run("a -z C:\\BIG.LZH C:\\BIG\\ part0 part1 part2", &out), 0) << out;
  fsys::remove_all(c() / "BIG");
  testsupport::reset_peak_memory();
  const long base = testsupport::peak_memory_kb();
  ASSERT_EQ(run("a C:\\BIG.LZH C:\\NEW\\ c.txt", &out), 0) << out;
  EXPECT_LT(testsupport::peak_memory_kb() - base, 16 * 1024);
  EXPECT_EQ(shell("lhasa t " + quote(c() / "BIG.LZH")), 0);
}

// A large new file is compressed a piece at a time, and one that does not
// compress is stored the same way.
TEST_F(ReplacedFiles, StoringALargeFileHoldsOnlyPiecesOfIt) {
  write_file(c() / "BIG" / "text.txt", text_bytes(32 << 20, 1));
  write_file(c() / "BIG" / "noise.bin", random_bytes(32 << 20, 2));
  std::string out;
  for (const char* name : {"text.txt", "noise.bin"}) {
    testsupport::reset_peak_memory();
    const long base = testsupport::peak_memory_kb();
    ASSERT_EQ(run(std::string("a C:\\ONE.LZH C:\\BIG\\ ") + name, &out), 0) << out;
    EXPECT_LT(testsupport::peak_memory_kb() - base, 16 * 1024) << name;
  }
  EXPECT_NE(out.find("(-lh0-)"), std::string::npos) << out;
  fsys::path dest = c() / "LHASA";
  fsys::create_directories(dest);
  ASSERT_EQ(shell("cd " + quote(dest) + " && lhasa xq " + quote(c() / "ONE.LZH")), 0);
  EXPECT_TRUE(read_file(dest / "text.txt") == text_bytes(32 << 20, 1));
  EXPECT_TRUE(read_file(dest / "noise.bin") == random_bytes(32 << 20, 2));
}

}  // namespace
