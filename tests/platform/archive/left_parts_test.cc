// A command killed while it writes (SIGKILL, or SIGTERM with its default
// action) leaves its part file behind, as large as what it had written;
// the next command that writes in that folder removes it, and the archive
// and the extracted files are as they were or whole. The command runs in
// archive_child, a program of its own, and is killed once its part file
// holds data.
#include <gtest/gtest.h>
#include <signal.h>

#include "archive_fixture.h"
#include "child_runs.h"

namespace {

using namespace archivetest;

class LeftParts : public ArchiveTest {
 protected:
  void SetUp() override {
    fsys::create_directories(logs());
    std::string names;
    for (int i = 0; i < 8; ++i) {
      std::string name = "base" + std::to_string(i) + ".bin";
      write_file(c() / "SRC" / name, random_bytes(64 * 1024, static_cast<unsigned>(i)));
      names += " " + name;
    }
    // Long enough to write that the command is caught at it.
    write_file(c() / "SRC" / "large.bin", random_bytes(96u << 20, 99));
    ASSERT_EQ(jlha(c() / "SRC", "c2zq " + quote(c() / "BASE.LZH") + names + " large.bin"), 0);
    base = read_file(c() / "BASE.LZH");
    write_file(c() / "BIG" / "big.txt", text_bytes(64u << 20, 5));
    write_file(c() / "ONE" / "one.txt", "after the kill");
  }
  fsys::path logs() const { return drives.root() / "LOGS"; }
  std::string listed() { return shell_output("lhasa l " + quote(c() / "F.LZH")); }

  // Runs `line` in another program and ends it with `sig` once a part file
  // in `where` holds data; true when it was caught at that (it may have
  // finished first on a fast machine: then the caller tries again).
  bool kill_while_writing(const std::string& line, const fsys::path& where, int sig) {
    PartWatch watch(where);
    Child child = start_child(c(), line, logs());
    EXPECT_GT(child.pid, 0);
    bool seen = watch.wait(child.pid);
    ::kill(child.pid, sig);
    int result = finish_child(child);
    return seen && result == -sig && !part_files(where).empty();
  }

  std::string base;
};

TEST_F(LeftParts, ThePartFileOfAKilledCommandGoesAtTheNextRun) {
  struct Case {
    const char* what;
    std::string line;
    const char* folder;  // where its part file lies, below C:
  };
  const Case cases[] = {{"a", "a C:\\F.LZH C:\\BIG\\ big.txt", ""},
                        {"d", "d C:\\F.LZH base3.bin", ""},
                        {"x", "x C:\\F.LZH C:\\OUT\\", "OUT"}};
  int rows = 0;
  for (int sig : {SIGKILL, SIGTERM}) {
    for (const Case& k : cases) {
      std::string where = std::string(k.what) + " killed by " + (sig == SIGKILL ? "SIGKILL" : "SIGTERM");
      fsys::path folder = c() / k.folder;
      bool caught = false;
      for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
        write_file(c() / "F.LZH", base);
        fsys::remove_all(c() / "OUT");
        fsys::create_directories(c() / "OUT");
        caught = kill_while_writing(k.line, folder, sig);
      }
      ASSERT_TRUE(caught) << where << ": never caught while it wrote";
      ++rows;
      // Left behind, and the archive as it was.
      EXPECT_FALSE(part_files(folder).empty()) << where;
      EXPECT_TRUE(read_file(c() / "F.LZH") == base) << where;
      std::string out;
      if (std::string(k.what) == "x") {
        ASSERT_EQ(run("x C:\\F.LZH C:\\OUT\\", &out), 0) << where << "\n" << out;
        EXPECT_TRUE(read_file(c() / "OUT" / "large.bin") == read_file(c() / "SRC" / "large.bin")) << where;
      } else {
        ASSERT_EQ(run("a C:\\F.LZH C:\\ONE\\ one.txt", &out), 0) << where << "\n" << out;
        std::string l = listed();
        EXPECT_NE(l.find(" one.txt\n"), std::string::npos) << where << "\n" << l;
        EXPECT_NE(l.find(" base3.bin\n"), std::string::npos) << where << "\n" << l;
        EXPECT_EQ(l.find("big.txt"), std::string::npos) << where << "\n" << l;
        EXPECT_EQ(shell("lhasa t " + quote(c() / "F.LZH")), 0) << where;
      }
      EXPECT_TRUE(part_files(folder).empty()) << where << ": the part file is still there";
    }
  }
  EXPECT_EQ(rows, 6);
}

}  // namespace
