// A create killed part-way leaves its new file beside the target; the next
// create or open of the target removes it, and removes nothing that a live
// writer may still be writing.
#include "platform/btrieve/leftovers.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>

#include <ostream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/platform/btrieve/btr_test_util.h"
#include "tests/platform/btrieve/child_process.h"

namespace {

using namespace btrieve;
using btrtest::BtrFile;
using btrtest::Child;
using btrtest::Seg;

// Records are 8 bytes with one key over the first four, so "keep...." fills a record exactly and
// "keep" is its key.
const std::string kSpec = btrtest::create_buffer(8, 512, 0, {{Seg{1, 4, 0}}});

// No step is numbered -1, so nothing is killed by default. Only the child process sets this, and
// its copy is its own, so the creates run in the test process go through to the end.
int g_kill_at = -1;

// SIGKILL can't be caught, so no destructor or exit handler tidies up and the directory stays as
// it was at that step.
void kill_at_step(int step) {
  if (step == g_kill_at) raise(SIGKILL);
}

// A directory that can't be opened gives an empty set, as a null handle ends the loop before the
// first read.
std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> out;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = d ? readdir(d) : nullptr) {
    std::string n = e->d_name;
    if (n != "." && n != "..") out.insert(n);
  }
  if (d) closedir(d);
  return out;
}

// The data file, the log and index SQLite keeps beside it while it is open,
// and the count of group commits kept there as long.
bool is_data_file_or_log(const std::string& name) {
  return name == "F010.DBX" || name == "F010.DBX-wal" || name == "F010.DBX-shm" || name == "F010.DBX-tx.shm";
}

// A pid that no process has now: a child that has ended and been reaped.
pid_t dead_pid() {
  Child gone([](Child&) { return 0; });
  // The wait has to come before the pid is used: an ended child that has not been reaped still
  // occupies its pid.
  EXPECT_EQ(gone.wait(), 0);
  return gone.pid();
}

// The ASSERT inside returns from this helper only, which is why it must return void and why the
// calling test runs on after a failure.
void touch(const std::string& path) {
  FILE* f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr) << path;
  fputs("half written", f);
  fclose(f);
}

// No row pairs a missing file with an open, because the open branch looks for the record that is
// inserted only when file_existed is set.
struct KilledCreate {
  int step;            // where in the create its process dies
  bool file_existed;   // the create was over an existing file
  bool next_is_create; // else an open
};

void PrintTo(const KilledCreate& c, std::ostream* os) {
  *os << "killed at step " << c.step << (c.file_existed ? " over a file" : "") << ", then "
      << (c.next_is_create ? "create" : "open");
}

class KilledCreateTest : public ::testing::TestWithParam<KilledCreate> {};

// A child dies inside create(), the parent checks that something was left under the child's pid,
// and then a second handle's create or open has to clear it.
TEST_P(KilledCreateTest, NextCreateOrOpenLeavesOnlyTheDataFile) {
  const KilledCreate c = GetParam();
  btrtest::TempDir dir;
  const std::string path = dir.file("F010.DBX");
  if (c.file_existed) {
    BtrFile f;
    ASSERT_EQ(f.create(path, kSpec), 0);
    ASSERT_EQ(f.open(path), 0);
    ASSERT_EQ(f.insert("keep...."), 0);
  }
  Child child([&](Child&) {
    g_kill_at = c.step;
    g_create_probe = kill_at_step;
    BtrFile f;
    return f.create(path, kSpec);
  });
  // An exact match on the signal matters: a create that returned normally, with success or an
  // error, would never have reached the kill, and the rest would prove nothing.
  ASSERT_EQ(child.wait(), -SIGKILL);
  std::set<std::string> left;
  for (const std::string& n : names_in(dir.path())) {
    if (!is_data_file_or_log(n)) left.insert(n);
  }
  ASSERT_FALSE(left.empty()) << "the killed create left nothing to clean";
  // rfind with position 0 is a prefix test. For child 4321 each leftover must begin with
  // F010.DBX.new-4321-.
  for (const std::string& n : left) EXPECT_EQ(n.rfind("F010.DBX.new-" + std::to_string(child.pid()) + "-", 0), 0u) << n;

  BtrFile next;
  if (c.next_is_create) {
    ASSERT_EQ(next.create(path, kSpec), 0);
  } else {
    ASSERT_EQ(next.open(path), 0);
    // Finding the record after a kill at step 0, 1 or 2 shows that the old file had not yet been
    // replaced at any of them.
    ASSERT_EQ(next.get(kGetEqual, 0, "keep"), 0) << "the old file is as it was";
  }
  for (const std::string& n : names_in(dir.path())) EXPECT_TRUE(is_data_file_or_log(n)) << n << " left at step " << c.step;
  next.close();
  // The logs are tolerated in the loop above while the handle may be open; after the close even
  // they must be gone.
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"F010.DBX"}) << "closed, at step " << c.step;
}

INSTANTIATE_TEST_SUITE_P(Steps, KilledCreateTest,
                         ::testing::Values(KilledCreate{0, false, true}, KilledCreate{1, false, true},
                                           KilledCreate{2, false, true}, KilledCreate{0, true, true},
                                           KilledCreate{1, true, true}, KilledCreate{2, true, true},
                                           KilledCreate{0, true, false}, KilledCreate{1, true, false},
                                           KilledCreate{2, true, false}));

// Names planted beside F010.DBX before a create of it: what goes and what stays.
enum class Pid { kDead, kLive, kOwn };
// The writing lock is taken on the planted file itself, the commit byte on F010.DBX.
enum class Hold { kNothing, kWritingLock, kCommitByte };
// The name is joined from its three parts: with pid 4321, "F010.DBX.new-" and "-7-wal" give
// F010.DBX.new-4321-7-wal.
struct Planted {
  const char* before_pid;  // name up to the pid
  Pid pid;
  const char* after_pid;
  Hold hold;
  bool removed;
};

void PrintTo(const Planted& c, std::ostream* os) {
  // Both arrays are indexed by the enum values, so their entries must keep the order of Pid and
  // Hold.
  const char* pid[] = {"dead", "live", "own"};
  const char* hold[] = {"", ", lock held", ", commit byte held"};
  *os << c.before_pid << "<" << pid[static_cast<int>(c.pid)] << ">" << c.after_pid << hold[static_cast<int>(c.hold)];
}

class PlantedTest : public ::testing::TestWithParam<Planted> {};

TEST_P(PlantedTest, OnlyWhatADeadWriterLeftGoes) {
  const Planted c = GetParam();
  btrtest::TempDir dir;
  const std::string path = dir.file("F010.DBX");
  {
    BtrFile f;
    ASSERT_EQ(f.create(path, kSpec), 0);
  }
  // This child blocks until it hears q, which keeps its pid alive throughout the create below. It
  // is started for every row, though only the kLive rows use its pid.
  Child live([](Child& me) { return me.hear() == 'q' ? 0 : 1; });
  pid_t pid = c.pid == Pid::kDead ? dead_pid() : c.pid == Pid::kLive ? live.pid() : getpid();
  const std::string planted = dir.file(c.before_pid + std::to_string(pid) + c.after_pid);
  touch(planted);
  // Another writer (another machine's, as far as its pid tells) holds the lock.
  LockFile held;
  if (c.hold != Hold::kNothing) {
    ASSERT_EQ(held.open(c.hold == Hold::kWritingLock ? planted : path), 0);
    ASSERT_TRUE(held.try_lock(c.hold == Hold::kWritingLock ? kWritingLockByte : kCommitLockByte, true));
  }
  BtrFile next;
  ASSERT_EQ(next.create(path, kSpec), 0);
  struct stat st;
  // A failing stat means the name is gone, so the comparison checks both directions: a dead
  // writer's file must vanish and a protected or unrelated one must stay.
  EXPECT_EQ(::stat(planted.c_str(), &st) != 0, c.removed) << planted;
  // Release the child only after the check, or its pid could be dead by the time the create looks
  // at it.
  live.send('q');
  EXPECT_EQ(live.wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlantedTest,
    ::testing::Values(Planted{"F010.DBX.new-", Pid::kDead, "-7", Hold::kNothing, true},
                      Planted{"F010.DBX.new-", Pid::kDead, "-7-wal", Hold::kNothing, true},
                      Planted{"F010.DBX.new-", Pid::kDead, "-7-shm", Hold::kNothing, true},
                      Planted{"F010.DBX-tx.new-", Pid::kDead, "", Hold::kNothing, true},
                      Planted{"F010.DBX.new-", Pid::kLive, "-7", Hold::kNothing, false},
                      Planted{"F010.DBX-tx.new-", Pid::kLive, "", Hold::kNothing, false},
                      Planted{"F010.DBX.new-", Pid::kOwn, "-99", Hold::kNothing, false},
                      Planted{"F010.DBX.new-", Pid::kDead, "-7", Hold::kWritingLock, false},
                      Planted{"F010.DBX-tx.new-", Pid::kDead, "", Hold::kCommitByte, false},
                      Planted{"F010.DBX.new-", Pid::kDead, "", Hold::kNothing, false},
                      Planted{"F010.DBX.new-", Pid::kDead, "-7-old", Hold::kNothing, false},
                      Planted{"F010.DBX.new-x", Pid::kDead, "-7", Hold::kNothing, false},
                      Planted{"F011.DBX.new-", Pid::kDead, "-7", Hold::kNothing, false},
                      Planted{"F010.DBX-tx.new-", Pid::kDead, "-1", Hold::kNothing, false}));

}  // namespace
