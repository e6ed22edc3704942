// A transaction over two or three files whose process is killed at each
// step of its end while three other processes, which opened the files
// before, keep inserting and updating in them; an exclusive transaction
// (others wait for it) and a concurrent one (others' writes wait only for
// the storage's lock, and go on once the dead writer lets go of it). Read straight off the disk
// once the others have gone on: the transaction's key stands in every file
// or in none (in every one when the kill came after the point of commit),
// and every insert and update the others were told was done is there.
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <map>
#include <ostream>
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

constexpr int kOthers = 3;
constexpr int kMaxOps = 9999;

int g_kill_at = -1;

void kill_at_step(int step) {
  if (step == g_kill_at) raise(SIGKILL);
}

// 16-byte records: an 8-byte key, an 8-byte value.
std::string rec(const std::string& key, int value) {
  char r[32];
  snprintf(r, sizeof r, "%-8.8s%08d", key.c_str(), value);
  return r;
}

std::string group_key(int step) { return "G" + std::to_string(100 + step); }
std::string insert_key(int writer, int step, int i) {
  char r[32];
  snprintf(r, sizeof r, "w%d%02d%04d", writer, step, i);
  return r;
}
std::string counter_key(int writer) { return "c" + std::to_string(writer); }

// Key -> value of the records as they are on disk, read past the manager.
std::map<std::string, int> on_disk(const std::string& path) {
  std::map<std::string, int> out;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT data FROM rec", -1, &st, nullptr), SQLITE_OK);
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::string data(static_cast<const char*>(sqlite3_column_blob(st, 0)), static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    std::string key = data.substr(0, 8);
    key.erase(key.find_last_not_of(' ') + 1);
    EXPECT_EQ(out.count(key), 0u) << key << " twice in " << path;
    out[key] = std::stoi(data.substr(8));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

// An operation, again while another process has the file (85).
template <typename Op>
int16_t retry_busy(Op op) {
  int16_t s;
  while ((s = op()) == kFileInUse) {
  }
  return s;
}

// The killed transaction: its key into every file, and the group record
// of every file set to the step.
int run_group(const std::vector<std::string>& paths, int step, bool concurrent) {
  std::vector<std::unique_ptr<BtrFile>> files = btrtest::open_all(paths);
  if (files.empty()) return 1;
  if (files[0]->call(kBeginTransaction + (concurrent ? kConcurrentTransaction : 0), 0, 0) != 0) return 2;
  for (auto& f : files) {
    if (retry_busy([&] { return f->get(kGetEqual, 0, "grp     "); }) != 0) return 3;
    if (f->update(rec("grp", step)) != 0) return 4;
    if (f->insert(rec(group_key(step), step)) != 0) return 5;
  }
  return files[0]->call(kEndTransaction, 0, 0) == 0 ? 0 : 6;
}

// Another writer: op i inserts a key of its own into file i % n and sets
// its counter record there to i; one 'o' per op done, until told 's'.
// Told 'm', it answers 'm' before its next op.
int run_other(Child& me, const std::vector<std::string>& paths, int writer, int step) {
  std::vector<std::unique_ptr<BtrFile>> files = btrtest::open_all(paths);
  if (files.empty()) return 10;
  me.tell('r');
  for (int i = 1; i <= kMaxOps; ++i) {
    char said = me.said_now();
    if (said == 's') break;
    if (said == 'm') me.tell('m');
    BtrFile& f = *files[i % paths.size()];
    if (retry_busy([&] { return f.insert(rec(insert_key(writer, step, i), i)); }) != 0) return 11;
    std::string counter = counter_key(writer);
    counter.resize(8, ' ');
    if (retry_busy([&] { return f.get(kGetEqual, 0, counter); }) != 0) return 12;
    if (retry_busy([&] { return f.update(rec(counter_key(writer), i)); }) != 0) return 13;
    me.tell('o');
  }
  return 0;
}

struct Group {
  int files;
  bool concurrent;
};

void PrintTo(const Group& g, std::ostream* os) {
  *os << g.files << " files, " << (g.concurrent ? "concurrent" : "exclusive");
}

class GroupCommitWithOthers : public ::testing::TestWithParam<Group> {
 protected:
  void SetUp() override {
    for (int i = 0; i < GetParam().files; ++i) {
      paths.push_back(dir.file("F" + std::to_string(i) + "0.DBX"));
      BtrFile f;
      ASSERT_EQ(f.create(paths.back(), btrtest::create_buffer(16, 512, 0, {{Seg{1, 8, 0}}})), 0);
      ASSERT_EQ(f.open(paths.back()), 0);
      ASSERT_EQ(f.insert(rec("grp", -1)), 0);
      for (int w = 0; w < kOthers; ++w) ASSERT_EQ(f.insert(rec(counter_key(w), 0)), 0);
    }
  }
  btrtest::TempDir dir;
  std::vector<std::string> paths;
};

TEST_P(GroupCommitWithOthers, NoKeyInOneFileAloneAndNoCommittedChangeLost) {
  const int n = GetParam().files;
  const bool concurrent = GetParam().concurrent;
  // Journals, one per file, then the point of commit, the other commits,
  // the journals' removal and the release.
  const int steps = 3 * n;
  int last_group = -1;
  for (int step = 0; step < steps; ++step) {
    std::vector<std::unique_ptr<Child>> others;
    for (int w = 0; w < kOthers; ++w) {
      others.push_back(std::make_unique<Child>([&, w](Child& me) { return run_other(me, paths, w, step); }));
    }
    for (auto& o : others) ASSERT_EQ(o->receive(), 'r');
    std::vector<int> done(kOthers, 0);
    // Each is under way before the transaction ends.
    for (int w = 0; w < kOthers; ++w) {
      ASSERT_EQ(others[w]->receive(), 'o');
      ++done[w];
    }

    Child group([&](Child&) {
      g_kill_at = step;
      g_group_commit_probe = kill_at_step;
      return run_group(paths, step, concurrent);
    });
    ASSERT_EQ(group.wait(), -SIGKILL) << "step " << step;
    // The others go on through every file, with ops begun after the death.
    for (int w = 0; w < kOthers; ++w) others[w]->send('m');
    for (int w = 0; w < kOthers; ++w) {
      char c;
      while ((c = others[w]->receive()) == 'o') ++done[w];
      ASSERT_EQ(c, 'm') << "writer " << w << " step " << step;
      for (int k = 0; k < 2 * n; ++k) {
        ASSERT_EQ(others[w]->receive(), 'o') << "writer " << w << " step " << step;
        ++done[w];
      }
    }
    for (int w = 0; w < kOthers; ++w) others[w]->send('s');
    for (int w = 0; w < kOthers; ++w) {
      while (others[w]->receive() == 'o') ++done[w];
      ASSERT_EQ(others[w]->wait(), 0) << "writer " << w << " step " << step;
      ASSERT_LT(done[w], kMaxOps);
    }

    bool committed = step >= n;  // the kill came after the point of commit
    if (committed) last_group = step;
    for (int f = 0; f < n; ++f) {
      std::map<std::string, int> recs = on_disk(paths[f]);
      EXPECT_EQ(recs.count(group_key(step)), committed ? 1u : 0u) << paths[f] << " step " << step;
      EXPECT_EQ(recs["grp"], last_group) << paths[f] << " step " << step;
      for (int w = 0; w < kOthers; ++w) {
        int last = 0;
        for (int i = 1; i <= done[w]; ++i) {
          if (i % n != f) continue;
          EXPECT_EQ(recs.count(insert_key(w, step, i)), 1u) << insert_key(w, step, i) << " step " << step;
          last = i;
        }
        EXPECT_EQ(recs[counter_key(w)], last) << paths[f] << " writer " << w << " step " << step;
      }
      struct stat st;
      EXPECT_NE(::stat((paths[f] + "-tx.d").c_str(), &st), 0) << paths[f] << " step " << step;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, GroupCommitWithOthers,
                         ::testing::Values(Group{2, false}, Group{3, false}, Group{2, true}, Group{3, true}));

}  // namespace
