// Commands that change an archive (a, u, d) and print (p), on an archive
// of another writer that holds a folder and a link: what the command does
// not replace or delete stays, as lhasa and jlha read it.
#include <gtest/gtest.h>
#include <utime.h>

#include "archive_fixture.h"
#include "platform/archive/archiver.h"
#include "tests/support/peak_memory.h"

namespace {

using namespace archivetest;
namespace pa = platform::archive;

class ArchiveUpdate : public ArchiveTest {
 protected:
  void SetUp() override {
    fsys::path src = c() / "SRC";
    write_file(src / "a.txt", "old a");
    write_file(src / "b.txt", "bee");
    fsys::create_directories(src / "emptydir");
    ASSERT_EQ(jlha(src, "c2q " + quote(arc()) + " a.txt b.txt emptydir"), 0);
    // A link entry as Unix archivers store it, before the end mark.
    std::string bytes = read_file(arc());
    ASSERT_EQ(bytes.back(), '\0');
    bytes.insert(bytes.size() - 1, old_entry({1, "lnk|a.txt", "", "-lhd-", -1, {{0x50, std::string("\xFF\xA1", 2)}}}));
    write_file(arc(), bytes);
  }
  fsys::path arc() const { return c() / "U.LZH"; }
  std::string lhasa_list() const { return shell_output("lhasa l " + quote(arc())); }
  std::string jlha_list() const { return shell_output("cd " + quote(c()) + " && env LC_ALL=C.UTF-8 jlha l U.LZH"); }
  // lhasa's extraction of the archive into a fresh folder.
  fsys::path lhasa_extract(const char* name) {
    fsys::path dest = c() / name;
    fsys::create_directories(dest);
    EXPECT_EQ(shell("cd " + quote(dest) + " && lhasa xq " + quote(arc())), 0);
    return dest;
  }
};

TEST_F(ArchiveUpdate, AddKeepsFoldersAndLinksItDoesNotReplace) {
  write_file(c() / "NEW" / "a.txt", "new a");
  write_file(c() / "NEW" / "c.txt", "sea");
  std::string out;
  ASSERT_EQ(run("a C:\\U.LZH C:\\NEW\\ a.txt c.txt", &out), 0) << out;
  std::string listed = lhasa_list();
  EXPECT_NE(listed.find("emptydir/"), std::string::npos) << listed;
  EXPECT_NE(listed.find("lnk -> a.txt"), std::string::npos) << listed;
  EXPECT_NE(jlha_list().find("emptydir"), std::string::npos) << jlha_list();
  fsys::path dest = lhasa_extract("LHASA");
  EXPECT_EQ(read_file(dest / "a.txt"), "new a");
  EXPECT_EQ(read_file(dest / "b.txt"), "bee");
  EXPECT_EQ(read_file(dest / "c.txt"), "sea");
  EXPECT_TRUE(fsys::is_directory(dest / "emptydir"));
  EXPECT_EQ(shell("lhasa t " + quote(arc())), 0);
}

TEST_F(ArchiveUpdate, DeleteRemovesOnlyWhatItNames) {
  std::string out;
  ASSERT_EQ(run("d C:\\U.LZH b.txt", &out), 0) << out;
  EXPECT_NE(out.find("b.txt"), std::string::npos) << out;
  std::string listed = lhasa_list();
  EXPECT_EQ(listed.find("b.txt"), std::string::npos) << listed;
  for (const char* kept : {"a.txt", "emptydir/", "lnk -> a.txt"}) EXPECT_NE(listed.find(kept), std::string::npos) << kept;
  // A folder entry goes by its name as well.
  ASSERT_EQ(run("d C:\\U.LZH emptydir", &out), 0) << out;
  EXPECT_EQ(lhasa_list().find("emptydir"), std::string::npos);
  // Nothing matched: an error, and the archive stays as it was.
  std::string before = read_file(arc());
  EXPECT_EQ(run("d C:\\U.LZH none.txt", &out), kNoFiles) << out;
  EXPECT_EQ(run("d C:\\U.LZH", &out), kNoFiles) << out;
  EXPECT_EQ(read_file(arc()), before);
}

TEST_F(ArchiveUpdate, UpdateReplacesOnlyNewerFiles) {
  std::string out;
  write_file(c() / "NEW" / "d.txt", "first d");
  auto added = fsys::last_write_time(c() / "NEW" / "d.txt");
  ASSERT_EQ(run("a C:\\U.LZH C:\\NEW\\ d.txt", &out), 0) << out;
  struct Case {
    const char* data;
    int seconds;       // the file's time against the archived one
    const char* kept;  // what the archive then holds
  };
  for (Case k : {Case{"older d", -100, "first d"}, Case{"same d", 0, "first d"}, Case{"newer d", 100, "newer d"}}) {
    write_file(c() / "NEW" / "d.txt", k.data);
    fsys::last_write_time(c() / "NEW" / "d.txt", added + std::chrono::seconds(k.seconds));
    ASSERT_EQ(run("u C:\\U.LZH C:\\NEW\\ d.txt", &out), 0) << out;
    EXPECT_EQ(read_file(lhasa_extract(k.data) / "d.txt"), k.kept) << k.data;
  }
  // A file the archive does not hold is added.
  write_file(c() / "NEW" / "e.txt", "eee");
  ASSERT_EQ(run("u C:\\U.LZH C:\\NEW\\ e.txt", &out), 0) << out;
  EXPECT_EQ(read_file(lhasa_extract("E") / "e.txt"), "eee");
  EXPECT_NE(lhasa_list().find("emptydir/"), std::string::npos);
}

// Level-0 and level-1 headers keep times in even seconds: a file whose own
// time is one second later than that is the same file, not a newer one.
TEST_F(ArchiveUpdate, UpdateTakesMsDosTimesAsTheyAreStored) {
  for (int level : {0, 1}) {
    fsys::path src = c() / ("OLD" + std::to_string(level));
    write_file(src / "f.txt", "stored");
    const utimbuf odd_second{1700000001, 1700000001};
    ::utime((src / "f.txt").c_str(), &odd_second);
    std::string arc = "O" + std::to_string(level) + ".LZH";
    ASSERT_EQ(jlha(src, "c" + std::to_string(level) + "q " + quote(c() / arc) + " f.txt"), 0);
    std::string before = read_file(c() / arc);
    std::string out;
    ASSERT_EQ(run("u C:\\" + arc + " C:\\OLD" + std::to_string(level) + "\\ f.txt", &out), 0) << out;
    EXPECT_NE(out.find("Not newer"), std::string::npos) << level << " " << out;
    EXPECT_EQ(read_file(c() / arc), before) << level;
  }
}

TEST_F(ArchiveUpdate, PrintPutsFilesIntoTheOutputText) {
  std::string out;
  ASSERT_EQ(run("p C:\\U.LZH b.txt", &out), 0) << out;
  EXPECT_EQ(out, "bee");
  ASSERT_EQ(run("p C:\\U.LZH *.txt", &out), 0) << out;
  EXPECT_NE(out.find("a.txt\r\nold a"), std::string::npos) << out;
  EXPECT_NE(out.find("b.txt\r\nbee"), std::string::npos) << out;
  EXPECT_EQ(run("p C:\\U.LZH none.txt", &out), kNoFiles) << out;
}

// A small archive may expand to far more than the output can show: p keeps
// what fits and still checks the whole entry.
TEST_F(ArchiveUpdate, PrintHoldsNoMoreThanTheOutputCanShow) {
  const size_t big = 64u << 20;
  write_file(c() / "BIG" / "big.txt", std::string(big, 'A'));
  ASSERT_EQ(jlha(c() / "BIG", "c2q " + quote(c() / "BIG.LZH") + " big.txt"), 0);
  fsys::remove_all(c() / "BIG");
  ASSERT_LT(fsys::file_size(c() / "BIG.LZH"), big / 64);
  testsupport::reset_peak_memory();
  const long base = testsupport::peak_memory_kb();
  ASSERT_GT(base, 0);
  std::string out;
  ASSERT_EQ(run("p C:\\BIG.LZH big.txt", &out), 0) << out.substr(0, 200);
  EXPECT_EQ(out, std::string(8191, 'A'));
  EXPECT_LT(testsupport::peak_memory_kb() - base, 16 * 1024);
}

TEST_F(ArchiveUpdate, SwitchesThatChangeNothingAreNamedInTheOutput) {
  std::string out;
  ASSERT_EQ(run("l -m -n C:\\U.LZH", &out), 0) << out;
  EXPECT_NE(out.find("-m is not supported"), std::string::npos) << out;
  EXPECT_NE(out.find("-n is not supported"), std::string::npos) << out;
  ASSERT_EQ(run("l -r C:\\U.LZH", &out), 0) << out;
  EXPECT_EQ(out.find("not supported"), std::string::npos) << out;
}

}  // namespace
