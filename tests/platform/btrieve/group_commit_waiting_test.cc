// A write outside a transaction that was waiting for a file's storage lock
// while a concurrent transaction (1019) over two files ended, and whose
// writer died past its point of commit holding that lock: the write looks
// at the journals again once it has the lock, so the group's rows come in
// first and the write, made on what it read before, is refused (80)
// instead of going over them.
#include <signal.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/btrieve/group_commit.h"
#include "tests/platform/btrieve/btr_test_util.h"
#include "tests/platform/btrieve/child_process.h"
#include "tests/platform/btrieve/rows_on_disk.h"

namespace {

using namespace btrieve;
using btrtest::BtrFile;
using btrtest::Child;
using btrtest::Seg;

using btrtest::kill_after_point_of_commit;
using btrtest::record_on_disk;

// Whether process `pid` sleeps in a timed wait (SQLite's busy handler
// between two tries at a lock), as the kernel shows its system call.
bool sleeping_in_a_timed_wait(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  in >> number;
  return number == 35 || number == 230;  // nanosleep, clock_nanosleep (x86-64)
}

TEST(WriteWaitingForTheStorageLock, IsNotMadeOverAGroupDecidedMeanwhile) {
  btrtest::TempDir dir;
  std::vector<std::string> paths;
  for (int i = 0; i < 2; ++i) {
    paths.push_back(dir.file("F" + std::to_string(i) + "0.DBX"));
    BtrFile f;
    ASSERT_EQ(f.create(paths.back(), btrtest::create_buffer(8, 512, 0, {{Seg{1, 4, 0}}})), 0);
    ASSERT_EQ(f.open(paths.back()), 0);
    ASSERT_EQ(f.insert("grp 0000"), 0);
  }
  // The group's writer: both group records changed, then told to end.
  Child writer([&](Child& me) {
    g_group_commit_probe = kill_after_point_of_commit;
    std::vector<std::unique_ptr<BtrFile>> files = btrtest::open_all(paths);
    if (files.empty() || files[0]->call(kBeginTransaction + kConcurrentTransaction, 0, 0)) return 1;
    for (auto& f : files) {
      if (f->get(kGetEqual, 0, "grp ") || f->update("grp 0001")) return 2;
    }
    me.tell('w');
    if (me.hear() != 'e') return 3;
    return files[0]->call(kEndTransaction, 0, 0) == 0 ? 0 : 4;
  });
  ASSERT_EQ(writer.receive(), 'w');
  // Another process read the second file's record before and now writes
  // it, waiting for the storage lock the writer holds.
  Child other([&](Child& me) {
    BtrFile f;
    if (f.open(paths[1]) || f.get(kGetEqual, 0, "grp ")) return 100;
    me.tell('r');
    return static_cast<int>(f.update("grp 0777"));
  });
  ASSERT_EQ(other.receive(), 'r');
  while (!sleeping_in_a_timed_wait(other.pid())) {
    ASSERT_EQ(waitpid(other.pid(), nullptr, WNOHANG), 0) << "the write did not wait";
    sched_yield();
  }
  writer.send('e');
  ASSERT_EQ(writer.wait(), -SIGKILL);
  EXPECT_EQ(other.wait(), kConflict);
  EXPECT_EQ(record_on_disk(paths[0], "grp "), "grp 0001");
  EXPECT_EQ(record_on_disk(paths[1], "grp "), "grp 0001");
}

}  // namespace
