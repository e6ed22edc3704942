// Two programs updating one archive at the same moment (two workstations
// on a shared drive, two programs of the suite): each answers success only
// when its change is in the archive that remains, so no change is lost
// behind a success. The programs are real processes (archive_child),
// started together through a gate; the archive is read back by lhasa.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <iostream>

#include "archive_fixture.h"
#include "child_runs.h"

namespace {

using namespace archivetest;

class ConcurrentUpdate : public ArchiveTest {
 protected:
  void SetUp() override {
    // Large enough that reading and writing it takes a while: stored
    // entries of data that does not compress.
    std::string names;
    for (int i = 0; i < 24; ++i) {
      std::string name = "base" + std::to_string(i) + ".bin";
      write_file(c() / "SRC" / name, random_bytes(256 * 1024, static_cast<unsigned>(i)));
      names += " " + name;
    }
    ASSERT_EQ(jlha(c() / "SRC", "c2zq " + quote(c() / "BASE.LZH") + names), 0);
    base = read_file(c() / "BASE.LZH");
    write_file(c() / "ONE" / "one.txt", "first program");
    write_file(c() / "TWO" / "two.txt", "second program");
    fsys::create_directories(logs());
  }
  fsys::path logs() const { return drives.root() / "LOGS"; }

  // Runs both lines at one moment; their results.
  std::pair<int, int> at_once(const std::string& first, const std::string& second) {
    int gate[2];
    EXPECT_EQ(::pipe(gate), 0);
    // Only the read end goes to the children: the close of the write end
    // here is what lets them go.
    ::fcntl(gate[1], F_SETFD, FD_CLOEXEC);
    Child a = start_child(c(), first, logs(), gate[0]);
    Child b = start_child(c(), second, logs(), gate[0]);
    ::close(gate[0]);
    ::close(gate[1]);  // both go
    EXPECT_GT(a.pid, 0);
    EXPECT_GT(b.pid, 0);
    int ra = finish_child(a), rb = finish_child(b);
    return {ra, rb};
  }
  std::string listed(const char* archive) { return shell_output("lhasa l " + quote(c() / archive)); }
  // Whether a line of lhasa's listing ends in the name.
  static bool holds(const std::string& listing, const std::string& name) {
    return listing.find(" " + name + "\n") != std::string::npos;
  }

  std::string base;
};

TEST_F(ConcurrentUpdate, TwoAdditionsAtOnceAreBothKept) {
  int lost = 0, both_ok = 0;
  for (int round = 0; round < 20; ++round) {
    write_file(c() / "F.LZH", base);
    auto [ra, rb] = at_once("a C:\\F.LZH C:\\ONE\\ one.txt", "a C:\\F.LZH C:\\TWO\\ two.txt");
    std::string l = listed("F.LZH");
    EXPECT_EQ(shell("lhasa t " + quote(c() / "F.LZH")), 0) << "round " << round;
    bool one = holds(l, "one.txt"), two = holds(l, "two.txt");
    // A success whose change is not there is a lost change.
    if ((ra == 0 && !one) || (rb == 0 && !two)) ++lost;
    EXPECT_TRUE(ra == 0 || ra > 0) << "round " << round << ": the first program died: " << ra;
    EXPECT_TRUE(rb == 0 || rb > 0) << "round " << round << ": the second program died: " << rb;
    both_ok += ra == 0 && rb == 0;
    EXPECT_TRUE(holds(l, "base23.bin")) << "round " << round << "\n" << l;
    EXPECT_TRUE(part_files(c()).empty()) << "round " << round;
  }
  std::cout << "two additions at once: 20 rounds, both answered success in " << both_ok << ", changes lost: " << lost
            << "\n";
  EXPECT_EQ(lost, 0);
  // The second waits for the first rather than failing.
  EXPECT_EQ(both_ok, 20);
}

TEST_F(ConcurrentUpdate, AnAdditionAndADeletionAtOnceAreBothKept) {
  int lost = 0, both_ok = 0;
  for (int round = 0; round < 20; ++round) {
    write_file(c() / "F.LZH", base);
    auto [ra, rd] = at_once("a C:\\F.LZH C:\\ONE\\ one.txt", "d C:\\F.LZH base7.bin");
    std::string l = listed("F.LZH");
    EXPECT_EQ(shell("lhasa t " + quote(c() / "F.LZH")), 0) << "round " << round;
    if ((ra == 0 && !holds(l, "one.txt")) || (rd == 0 && holds(l, "base7.bin"))) ++lost;
    both_ok += ra == 0 && rd == 0;
    EXPECT_TRUE(holds(l, "base8.bin")) << "round " << round << "\n" << l;
  }
  std::cout << "an addition and a deletion at once: 20 rounds, both answered success in " << both_ok
            << ", changes lost: " << lost << "\n";
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(both_ok, 20);
}

// An update of another archive in the same folder clears part files left
// by killed commands, never the one a living update is still writing.
TEST_F(ConcurrentUpdate, APartFileBeingWrittenIsLeftAlone) {
  write_file(c() / "BIG" / "big.txt", text_bytes(48u << 20, 7));
  write_file(c() / "X.LZH", base);
  int caught = 0;
  for (int attempt = 0; attempt < 5 && caught == 0; ++attempt) {
    write_file(c() / "Y.LZH", base);
    PartWatch watch(c());
    Child y = start_child(c(), "a C:\\Y.LZH C:\\BIG\\ big.txt", logs());
    ASSERT_GT(y.pid, 0);
    bool seen = watch.wait(y.pid);
    ::kill(y.pid, SIGSTOP);
    std::vector<std::string> parts = written_part_files(c());
    if (seen && !parts.empty()) {
      ++caught;
      std::string out;
      EXPECT_EQ(run("a C:\\X.LZH C:\\ONE\\ one.txt", &out), 0) << out;
      EXPECT_EQ(part_files(c()), parts) << "the part file of a living update was removed";
    }
    ::kill(y.pid, SIGCONT);
    EXPECT_EQ(finish_child(y), 0) << read_file(y.out);
    EXPECT_TRUE(holds(listed("Y.LZH"), "big.txt"));
  }
  ASSERT_EQ(caught, 1) << "the update was never caught while it wrote";
  EXPECT_TRUE(holds(listed("X.LZH"), "one.txt"));
  EXPECT_TRUE(part_files(c()).empty());
}

// A program that does not take the lock (another archiver, a copy over
// the file) changes the archive while an update writes its new one: the
// update fails and that program's archive stays, in place or renamed in.
TEST_F(ConcurrentUpdate, AnArchiveChangedByAProgramThatDoesNotLockIsNotOverwritten) {
  write_file(c() / "BIG" / "big.txt", text_bytes(48u << 20, 7));
  write_file(c() / "OTHER" / "other.txt", "written by another program");
  ASSERT_EQ(jlha(c() / "OTHER", "c2q " + quote(c() / "OTHER.LZH") + " other.txt"), 0);
  const std::string theirs = read_file(c() / "OTHER.LZH");
  struct Case {
    const char* what;
    bool renamed;  // a new file renamed over the name, else the same file rewritten
  };
  int caught = 0;
  for (const Case& k : {Case{"renamed over the name", true}, Case{"rewritten in place", false}}) {
    bool done = false;
    for (int attempt = 0; attempt < 5 && !done; ++attempt) {
      write_file(c() / "F.LZH", base);
      PartWatch watch(c());
      Child child = start_child(c(), "a C:\\F.LZH C:\\BIG\\ big.txt", logs());
      ASSERT_GT(child.pid, 0);
      bool seen = watch.wait(child.pid);
      ::kill(child.pid, SIGSTOP);
      if (!seen || written_part_files(c()).empty()) {
        ::kill(child.pid, SIGCONT);
        finish_child(child);
        continue;
      }
      if (k.renamed) {
        write_file(c() / "NEWCOPY.LZH", theirs);
        fsys::rename(c() / "NEWCOPY.LZH", c() / "F.LZH");
      } else {
        write_file(c() / "F.LZH", theirs);
      }
      ::kill(child.pid, SIGCONT);
      EXPECT_EQ(finish_child(child), 0x8003) << k.what << "\n" << read_file(child.out);
      EXPECT_NE(read_file(child.out).find("Error"), std::string::npos) << k.what;
      EXPECT_TRUE(read_file(c() / "F.LZH") == theirs) << k.what << ": the other program's archive was overwritten";
      EXPECT_TRUE(part_files(c()).empty()) << k.what;
      done = true;
      ++caught;
    }
  }
  EXPECT_EQ(caught, 2) << "the update was never caught while it wrote";
}

}  // namespace
