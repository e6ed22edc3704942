// Two real processes on one data file: record locks (84), exclusive opens
// and transactions (85), locks that die with their process, and a process
// killed inside a transaction.
#include <sqlite3.h>
#include <sys/stat.h>
#include <time.h>

#include <gtest/gtest.h>

#include "tests/platform/btrieve/btr_test_util.h"
#include "tests/platform/btrieve/child_process.h"

namespace {

using namespace btrieve;
using btrtest::BtrFile;
using btrtest::Child;
using btrtest::Seg;

class TwoProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.file("LOCK.DBX");
    BtrFile f;
    ASSERT_EQ(f.create(path, btrtest::create_buffer(8, 512, 0, {{Seg{1, 2, 0}}})), 0);
    ASSERT_EQ(f.open(path), 0);
    for (auto r : {"aa......", "bb......", "cc......"}) ASSERT_EQ(f.insert(r), 0);
    ASSERT_EQ(f.close(), 0);
  }

  // A child that opens the file, reads `key` with `op` and holds what it
  // got until told 'R' (release by closing) or killed.
  std::unique_ptr<Child> holder(int op, const std::string& key, int8_t mode = 0) {
    return std::make_unique<Child>([this, op, key, mode](Child& c) {
      BtrFile f;
      if (f.open(path, mode) != 0) return 1;
      if (op >= 0 && f.get(op, 0, key) != 0) return 2;
      c.tell('L');
      if (c.hear() != 'R') return 3;
      f.close();
      c.tell('U');
      c.hear();
      return 0;
    });
  }

  btrtest::TempDir dir;
  std::string path;
};

TEST_F(TwoProcesses, RecordLockedByAnotherProcessIsInUse) {
  auto child = holder(kGetEqual + kSingleNoWaitLock, "aa");
  ASSERT_EQ(child->receive(), 'L');
  BtrFile f;
  ASSERT_EQ(f.open(path), 0);
  EXPECT_EQ(f.get(kGetEqual + kSingleNoWaitLock, 0, "aa"), kRecordInUse);
  EXPECT_EQ(f.get(kGetEqual + kMultiNoWaitLock, 0, "aa"), kRecordInUse);
  ASSERT_EQ(f.get(kGetEqual, 0, "aa"), 0);
  EXPECT_EQ(f.update("aa-x...."), kRecordInUse);
  EXPECT_EQ(f.remove(), kRecordInUse);
  EXPECT_EQ(f.get(kGetEqual + kSingleNoWaitLock, 0, "bb"), 0);
  child->send('R');
  ASSERT_EQ(child->receive(), 'U');
  EXPECT_EQ(f.get(kGetEqual + kSingleNoWaitLock, 0, "aa"), 0);
  EXPECT_EQ(f.update("aa-x...."), 0);
  child->send('Q');
  EXPECT_EQ(child->wait(), 0);
}

TEST_F(TwoProcesses, WaitLockWaitsUntilTheOtherProcessLetsGo) {
  // The other process holds the record a while, and says so just before it
  // lets go.
  Child child([this](Child& c) {
    BtrFile f;
    if (f.open(path) != 0 || f.get(kGetEqual + kSingleNoWaitLock, 0, "bb") != 0) return 1;
    c.tell('L');
    struct timespec ts = {0, 300 * 1000000L};
    nanosleep(&ts, nullptr);
    c.tell('U');
    f.call(kUnlock, 0, 0);
    c.hear();
    return 0;
  });
  ASSERT_EQ(child.receive(), 'L');
  BtrFile f;
  ASSERT_EQ(f.open(path), 0);
  ASSERT_EQ(f.get(kGetEqual + kSingleWaitLock, 0, "bb"), 0);
  // Had only once the other let go (however late this process ran).
  EXPECT_TRUE(child.said_already('U'));
  child.send('Q');
  EXPECT_EQ(child.wait(), 0);
}

TEST_F(TwoProcesses, LockDiesWithItsProcess) {
  auto child = holder(kGetEqual + kMultiNoWaitLock, "cc");
  ASSERT_EQ(child->receive(), 'L');
  BtrFile f;
  ASSERT_EQ(f.open(path), 0);
  EXPECT_EQ(f.get(kGetEqual + kSingleNoWaitLock, 0, "cc"), kRecordInUse);
  child->kill9();
  EXPECT_EQ(f.get(kGetEqual + kSingleNoWaitLock, 0, "cc"), 0);
}

TEST_F(TwoProcesses, ExclusiveOpenKeepsOthersOut) {
  auto child = holder(-1, "", kOpenExclusive);
  ASSERT_EQ(child->receive(), 'L');
  BtrFile f;
  EXPECT_EQ(f.open(path), kFileInUse);
  EXPECT_EQ(f.open(path, kOpenExclusive), kFileInUse);
  child->send('R');
  ASSERT_EQ(child->receive(), 'U');
  ASSERT_EQ(f.open(path), 0);
  child->send('Q');
  EXPECT_EQ(child->wait(), 0);
  // Now the other way round: the child cannot open it exclusively.
  Child second([this](Child&) {
    BtrFile g;
    return g.open(path, kOpenExclusive) == kFileInUse ? 0 : 1;
  });
  EXPECT_EQ(second.wait(), 0);
}

TEST_F(TwoProcesses, TransactionOfAnotherProcessKeepsTheFile) {
  Child child([this](Child& c) {
    BtrFile f;
    if (f.open(path) != 0 || f.call(kBeginTransaction, 0, 0) != 0 || f.insert("dd......") != 0) return 1;
    c.tell('T');
    if (c.hear() != 'E') return 2;
    if (f.call(kEndTransaction, 0, 0) != 0) return 3;
    c.tell('D');
    c.hear();
    return 0;
  });
  ASSERT_EQ(child.receive(), 'T');
  BtrFile f;
  ASSERT_EQ(f.open(path), 0);
  EXPECT_EQ(f.get(kGetEqual, 0, "aa"), kFileInUse);
  EXPECT_EQ(f.insert("ee......"), kFileInUse);
  EXPECT_EQ(f.call(kStat, 0, 880), kFileInUse);
  child.send('E');
  ASSERT_EQ(child.receive(), 'D');
  EXPECT_EQ(f.get(kGetEqual, 0, "dd"), 0);
  child.send('Q');
  EXPECT_EQ(child.wait(), 0);
}

std::vector<std::string> all_records(const std::string& path) {
  BtrFile f;
  std::vector<std::string> out;
  EXPECT_EQ(f.open(path), 0);
  for (int16_t s = f.get(kGetFirst, 0); s == 0; s = f.get(kGetNext, 0)) out.push_back(f.record());
  f.close();
  return out;
}

TEST_F(TwoProcesses, KilledInsideATransactionLeavesTheFileAsItWas) {
  std::string big = dir.file("BIG.DBX");
  {
    BtrFile f;
    ASSERT_EQ(f.create(big, btrtest::create_buffer(400, 4096, 0, {{Seg{1, 6, 0}}})), 0);
    ASSERT_EQ(f.open(big), 0);
    for (int i = 0; i < 200; ++i) {
      std::string r = std::to_string(100000 + i) + std::string(394, 'a' + i % 26);
      ASSERT_EQ(f.insert(r), 0);
    }
    f.close();
  }
  std::vector<std::string> before = all_records(big);
  Child child([&](Child& c) {
    BtrFile f;
    if (f.open(big) != 0 || f.call(kBeginTransaction, 0, 0) != 0) return 1;
    // Enough to spill past the page cache into the log before the kill.
    for (int i = 0; i < 8000; ++i) {
      std::string r = std::to_string(300000 + i) + std::string(394, 'z');
      if (f.insert(r) != 0) return 2;
    }
    if (f.get(kGetFirst, 0) != 0 || f.remove() != 0) return 3;
    if (f.get(kGetLast, 0) != 0 || f.update(f.record().substr(0, 6) + std::string(394, 'u')) != 0) return 4;
    c.tell('T');
    c.hear();
    return 0;
  });
  ASSERT_EQ(child.receive(), 'T');
  struct stat wal;
  ASSERT_EQ(::stat((big + "-wal").c_str(), &wal), 0);
  EXPECT_GT(wal.st_size, 1 << 20);  // uncommitted pages already on disk
  child.kill9();

  EXPECT_EQ(all_records(big), before);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(big.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
  sqlite3_finalize(st);
  sqlite3_close(db);
  // The dead transaction holds nothing: a new one runs.
  BtrFile f;
  ASSERT_EQ(f.open(big), 0);
  ASSERT_EQ(f.call(kBeginTransaction, 0, 0), 0);
  ASSERT_EQ(f.insert("999999" + std::string(394, 'n')), 0);
  ASSERT_EQ(f.call(kEndTransaction, 0, 0), 0);
  f.close();
}

// A process that has read keeps no old picture of the file: once another
// process has written, it reads the new values and its own writes land.
TEST_F(TwoProcesses, ReadsAndWritesAfterAnotherProcessHasWritten) {
  BtrFile f;
  ASSERT_EQ(f.open(path), 0);
  ASSERT_EQ(f.get(kGetEqual, 0, "aa"), 0);
  ASSERT_EQ(f.step(kStepFirst), 0);
  Child child([this](Child&) {
    BtrFile g;
    if (g.open(path) != 0 || g.get(kGetEqual, 0, "aa") != 0) return 1;
    if (g.update("aa-child") != 0) return 2;
    return g.insert("dd......") == 0 ? 0 : 3;
  });
  ASSERT_EQ(child.wait(), 0);
  ASSERT_EQ(f.get(kGetEqual, 0, "aa"), 0);
  EXPECT_EQ(f.record(), "aa-child");
  EXPECT_EQ(f.get(kGetEqual, 0, "dd"), 0);
  ASSERT_EQ(f.get(kGetEqual, 0, "aa"), 0);
  EXPECT_EQ(f.update("aa-mine."), 0);
  EXPECT_EQ(f.insert("ee......"), 0);
  EXPECT_EQ(all_records(path).size(), 5u);
}

// Four processes each add one to a counter record many times under a wait
// lock: every update lands.
TEST_F(TwoProcesses, EveryUpdateOfFourProcessesLands) {
  constexpr int kProcesses = 4, kRounds = 300;
  auto bump = [this](Child& c) {
    BtrFile f;
    if (f.open(path) != 0) return 1;
    c.tell('O');
    if (c.hear() != 'G') return 2;
    for (int i = 0; i < kRounds; ++i) {
      if (f.get(kGetEqual + kSingleWaitLock, 0, "aa") != 0) return 3;
      std::string r = f.record();
      int n = std::stoi(r.substr(2)) + 1;
      char next[16];
      snprintf(next, sizeof next, "aa%06d", n);
      if (f.update(next) != 0) return 4;
    }
    return f.close() == 0 ? 0 : 5;
  };
  {
    BtrFile f;
    ASSERT_EQ(f.open(path), 0);
    ASSERT_EQ(f.get(kGetEqual, 0, "aa"), 0);
    ASSERT_EQ(f.update("aa000000"), 0);
  }
  std::vector<std::unique_ptr<Child>> children;
  for (int i = 0; i < kProcesses; ++i) {
    children.push_back(std::make_unique<Child>(bump));
    ASSERT_EQ(children.back()->receive(), 'O');
  }
  for (auto& c : children) c->send('G');
  for (auto& c : children) EXPECT_EQ(c->wait(), 0);
  BtrFile f;
  ASSERT_EQ(f.open(path), 0);
  ASSERT_EQ(f.get(kGetEqual, 0, "aa"), 0);
  char want[16];
  snprintf(want, sizeof want, "aa%06d", kProcesses * kRounds);
  EXPECT_EQ(f.record(), want);
}

}  // namespace

namespace {

// A walk that has read ahead still hands out what is in the file now: rows
// another process or another handle of this one changed, removed or added
// between two steps, on a key path and in physical order.
TEST_F(TwoProcesses, WalksSeeWhatOthersWroteBetweenSteps) {
  std::string walk_path = dir.file("WALK.DBX");
  {
    BtrFile f;
    ASSERT_EQ(f.create(walk_path, btrtest::create_buffer(8, 512, 0, {{Seg{1, 3, 0}}})), 0);
    ASSERT_EQ(f.open(walk_path), 0);
    for (int i = 10; i < 40; ++i) ASSERT_EQ(f.insert("k" + std::to_string(i) + "-old."), 0);
  }
  auto change = [&](const std::vector<std::string>& steps) {
    Child child([&](Child&) {
      BtrFile g;
      if (g.open(walk_path) != 0) return 1;
      for (const std::string& s : steps) {
        if (s[0] == 'u' && (g.get(kGetEqual, 0, s.substr(1, 3)) != 0 || g.update(s.substr(1)) != 0)) return 2;
        if (s[0] == 'd' && (g.get(kGetEqual, 0, s.substr(1, 3)) != 0 || g.remove() != 0)) return 3;
        if (s[0] == 'i' && g.insert(s.substr(1)) != 0) return 4;
      }
      return 0;
    });
    return child.wait();
  };
  BtrFile f;
  ASSERT_EQ(f.open(walk_path), 0);
  ASSERT_EQ(f.get(kGetFirst, 0), 0);
  ASSERT_EQ(f.get(kGetNext, 0), 0);
  EXPECT_EQ(f.record(), "k11-old.");
  ASSERT_EQ(change({"uk12-new.", "dk13", "ik13a-in."}), 0);
  ASSERT_EQ(f.get(kGetNext, 0), 0);
  EXPECT_EQ(f.record(), "k12-new.");
  ASSERT_EQ(f.get(kGetNext, 0), 0);
  EXPECT_EQ(f.record(), "k13a-in.");
  ASSERT_EQ(f.get(kGetNext, 0), 0);
  EXPECT_EQ(f.record(), "k14-old.");
  // Another handle of this process.
  BtrFile g;
  ASSERT_EQ(g.open(walk_path), 0);
  ASSERT_EQ(g.get(kGetEqual, 0, "k15"), 0);
  ASSERT_EQ(g.update("k15-mine"), 0);
  ASSERT_EQ(f.get(kGetNext, 0), 0);
  EXPECT_EQ(f.record(), "k15-mine");
  // Inside a transaction: what it wrote, not yet committed.
  ASSERT_EQ(f.call(kBeginTransaction, 0, 0), 0);
  ASSERT_EQ(f.get(kGetNext, 0), 0);
  EXPECT_EQ(f.record(), "k16-old.");
  ASSERT_EQ(g.get(kGetEqual, 0, "k17"), 0);
  ASSERT_EQ(g.update("k17-tx.."), 0);
  ASSERT_EQ(f.get(kGetNext, 0), 0);
  EXPECT_EQ(f.record(), "k17-tx..");
  ASSERT_EQ(f.call(kEndTransaction, 0, 0), 0);
  // Past the end, and a row added behind the last one.
  ASSERT_EQ(f.get(kGetLast, 0), 0);
  ASSERT_EQ(f.get(kGetPrevious, 0), 0);
  ASSERT_EQ(change({"ik99-end."}), 0);
  ASSERT_EQ(f.get(kGetNext, 0), 0);
  ASSERT_EQ(f.get(kGetNext, 0), 0);
  EXPECT_EQ(f.record(), "k99-end.");
  // Physical order.
  ASSERT_EQ(f.step(kStepFirst), 0);
  ASSERT_EQ(f.step(kStepNext), 0);
  EXPECT_EQ(f.record(), "k11-old.");
  ASSERT_EQ(change({"uk14-phys"}), 0);
  ASSERT_EQ(f.step(kStepNext), 0);
  EXPECT_EQ(f.record(), "k12-new.");
  ASSERT_EQ(f.step(kStepNext), 0);  // k13 is gone; k14 came next in place
  EXPECT_EQ(f.record(), "k14-phys");
}

}  // namespace
