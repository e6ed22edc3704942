// A transaction that writes to two or three files and whose process is
// killed at each step of its end: afterwards, once any one of the files has
// been opened, every file holds the same records, all of the transaction or
// none of it; once each has been opened, no journal is left.
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/btrieve/group_commit.h"
#include "tests/platform/btrieve/btr_test_util.h"
#include "tests/platform/btrieve/child_process.h"

namespace {

using namespace btrieve;
using btrtest::BtrFile;
using btrtest::Child;
using btrtest::Seg;

int g_kill_at = -1;

void kill_at_step(int step) {
  if (step == g_kill_at) raise(SIGKILL);
}

// The records of a file as they are on disk, read past the manager (which
// would finish a half-done commit when it opens the file).
std::multiset<std::string> records_on_disk(const std::string& path) {
  std::multiset<std::string> out;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT data FROM rec", -1, &st, nullptr), SQLITE_OK);
  while (sqlite3_step(st) == SQLITE_ROW) {
    out.emplace(static_cast<const char*>(sqlite3_column_blob(st, 0)), static_cast<size_t>(sqlite3_column_bytes(st, 0)));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string counter(int n) {
  char r[16];
  snprintf(r, sizeof r, "cntr%04d", n);
  return r;
}

std::string entry(int round) {
  char r[16];
  snprintf(r, sizeof r, "r%03d....", round);
  return r;
}

// One round of the transaction on every file: the counter goes up by one,
// the entry of the round before goes and this round's comes.
int run_round(const std::vector<std::string>& paths, int round) {
  std::vector<std::unique_ptr<BtrFile>> files = btrtest::open_all(paths);
  if (files.empty()) return 1;
  if (files[0]->call(kBeginTransaction, 0, 0) != 0) return 2;
  for (auto& f : files) {
    if (f->get(kGetEqual, 0, "cntr") != 0) return 3;
    int n = std::stoi(f->record().substr(4));
    if (f->update(counter(n + 1)) != 0) return 4;
    if (round > 0 && (f->get(kGetEqual, 0, entry(round - 1).substr(0, 4)) != 0 || f->remove() != 0)) return 5;
    if (f->insert(entry(round)) != 0) return 6;
  }
  return files[0]->call(kEndTransaction, 0, 0) == 0 ? 0 : 7;
}

class GroupCommit : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    for (int i = 0; i < GetParam(); ++i) {
      paths.push_back(dir.file("F" + std::to_string(i) + "0.DBX"));
      BtrFile f;
      ASSERT_EQ(f.create(paths.back(), btrtest::create_buffer(8, 512, 0, {{Seg{1, 4, 0}}})), 0);
      ASSERT_EQ(f.open(paths.back()), 0);
      ASSERT_EQ(f.insert(counter(0)), 0);
    }
  }
  btrtest::TempDir dir;
  std::vector<std::string> paths;
};

TEST_P(GroupCommit, KilledAtAnyStepOfTheEndLeavesAllFilesBeforeOrAllAfter) {
  const int n = GetParam();
  int committed = 0;
  bool saw_half = false, saw_after = false, saw_before = false;
  for (int step = 0;; ++step) {
    Child child([&](Child&) {
      g_kill_at = step;
      g_group_commit_probe = kill_at_step;
      return run_round(paths, step);
    });
    int result = child.wait();
    if (result == 0) {
      // Past the last step: the commit ran whole. Nothing is left behind.
      ++committed;
      for (const std::string& p : paths) EXPECT_FALSE(exists(p + "-tx") || exists(p + "-tx.d")) << p;
      EXPECT_GT(step, 2 * n);
      break;
    }
    ASSERT_EQ(result, -SIGKILL) << "step " << step;
    std::vector<std::multiset<std::string>> before;
    for (const std::string& p : paths) before.push_back(records_on_disk(p));
    saw_half = saw_half || std::count(before.begin(), before.end(), before[0]) != n;

    // Opening any one of the files settles all of them.
    {
      BtrFile f;
      ASSERT_EQ(f.open(paths[step % n]), 0);
      std::multiset<std::string> first = records_on_disk(paths[0]);
      bool done = first.count(counter(committed + 1)) == 1;
      EXPECT_EQ(first.count(done ? counter(committed + 1) : counter(committed)), 1u) << "step " << step;
      EXPECT_EQ(first.count(entry(step)), done ? 1u : 0u) << "step " << step;
      for (const std::string& p : paths) EXPECT_EQ(records_on_disk(p), first) << p << " at step " << step;
      if (done) {
        ++committed;
        saw_after = true;
        // Once each file has been opened, no journal is left.
        for (const std::string& p : paths) {
          BtrFile g;
          ASSERT_EQ(g.open(p), 0);
        }
        for (const std::string& p : paths) EXPECT_FALSE(exists(p + "-tx") || exists(p + "-tx.d")) << p << " at step " << step;
      } else {
        saw_before = true;
        // The round did not happen: its entry is made up for the next one.
        std::vector<std::unique_ptr<BtrFile>> files;
        for (const std::string& p : paths) {
          files.push_back(std::make_unique<BtrFile>());
          ASSERT_EQ(files.back()->open(p), 0);
          ASSERT_EQ(files.back()->insert(entry(step)), 0);
          EXPECT_FALSE(exists(p + "-tx") || exists(p + "-tx.d")) << p << " at step " << step;
          if (step > 0) {
            ASSERT_EQ(files.back()->get(kGetEqual, 0, entry(step - 1).substr(0, 4)), 0);
            ASSERT_EQ(files.back()->remove(), 0);
          }
        }
      }
    }
  }
  EXPECT_TRUE(saw_half) << "no step left the files half committed";
  EXPECT_TRUE(saw_before);
  EXPECT_TRUE(saw_after);
}

INSTANTIATE_TEST_SUITE_P(Files, GroupCommit, ::testing::Values(2, 3));

}  // namespace
