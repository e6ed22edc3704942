// End Transaction over two files when a file's storage cannot be written
// (its file system full): before the point of commit (the deciding file,
// the first written) the answer is the failure and nothing is committed
// anywhere; after it (the other file) the group is decided, the answer is
// success, and the other file, which answers an error until it can take
// the group's rows, gets them once it can be written again.
#include <sqlite3.h>
#include <sys/stat.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/btrieve/btr_test_util.h"
#include "tests/platform/btrieve/full_disk_vfs.h"
#include "tests/platform/btrieve/rows_on_disk.h"

namespace {

using namespace btrieve;
using btrtest::BtrFile;
using btrtest::FullDiskVfs;
using btrtest::Seg;

// Key (the first four bytes) -> record on disk.
std::map<std::string, std::string> on_disk(const std::string& path) {
  std::map<std::string, std::string> out;
  for (const auto& [pos, data] : btrtest::rows_on_disk(path)) out[data.substr(0, 4)] = data;
  return out;
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

struct FullCase {
  int full_file;           // 0: the deciding file, 1: the other
  int16_t end_answer;      // what End Transaction answers
  bool committed;          // the group stands
};

void PrintTo(const FullCase& c, std::ostream* os) {
  *os << (c.full_file == 0 ? "deciding file full" : "other file full");
}

class GroupCommitOnAFullDisk : public ::testing::TestWithParam<FullCase> {
 protected:
  void SetUp() override {
    FullDiskVfs::get();
    for (int i = 0; i < 2; ++i) {
      paths.push_back(dir.file("F" + std::to_string(i) + "0.DBX"));
      BtrFile f;
      ASSERT_EQ(f.create(paths.back(), btrtest::create_buffer(8, 512, 0, {{Seg{1, 4, 0}}})), 0);
      ASSERT_EQ(f.open(paths.back()), 0);
      ASSERT_EQ(f.insert("cnt 0000"), 0);
    }
  }
  void TearDown() override { FullDiskVfs::get().clear(); }
  btrtest::TempDir dir;
  std::vector<std::string> paths;
};

TEST_P(GroupCommitOnAFullDisk, AnswersWhetherTheGroupStands) {
  const FullCase c = GetParam();
  BtrFile files[2];
  for (int i = 0; i < 2; ++i) ASSERT_EQ(files[i].open(paths[i]), 0);
  ASSERT_EQ(files[0].call(kBeginTransaction, 0, 0), 0);
  for (BtrFile& f : files) {
    ASSERT_EQ(f.get(kGetEqual, 0, "cnt "), 0);
    ASSERT_EQ(f.update("cnt 0001"), 0);
    ASSERT_EQ(f.insert("NEW 0001"), 0);
  }
  FullDiskVfs::get().fill(paths[c.full_file]);
  EXPECT_EQ(files[0].call(kEndTransaction, 0, 0), c.end_answer);

  // The deciding file holds the group exactly when it stands.
  EXPECT_EQ(on_disk(paths[0]).count("NEW "), c.committed ? 1u : 0u);
  EXPECT_EQ(on_disk(paths[0])["cnt "], c.committed ? "cnt 0001" : "cnt 0000");
  EXPECT_EQ(on_disk(paths[1]).count("NEW "), 0u);
  if (c.committed) {
    // The other file is not served the old rows while it cannot take the new.
    int16_t s = files[1].get(kGetEqual, 0, "cnt ");
    EXPECT_NE(s, kOk);
    EXPECT_NE(s, kEndOfFile);
  } else {
    EXPECT_FALSE(exists(paths[0] + "-tx.d") || exists(paths[1] + "-tx.d"));
  }

  FullDiskVfs::get().clear();
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(files[i].get(kGetEqual, 0, "cnt "), 0) << i;
    EXPECT_EQ(files[i].record(), c.committed ? "cnt 0001" : "cnt 0000") << i;
    EXPECT_EQ(files[i].get(kGetEqual, 0, "NEW "), c.committed ? kOk : kKeyNotFound) << i;
  }
  for (const std::string& p : paths) {
    EXPECT_EQ(on_disk(p).count("NEW "), c.committed ? 1u : 0u) << p;
    EXPECT_FALSE(exists(p + "-tx.d")) << p;
  }
  // A group refused before its point of commit may simply be done again.
  if (!c.committed) {
    ASSERT_EQ(files[0].call(kBeginTransaction, 0, 0), 0);
    for (BtrFile& f : files) ASSERT_EQ(f.insert("NEW 0001"), 0);
    EXPECT_EQ(files[0].call(kEndTransaction, 0, 0), 0);
    for (const std::string& p : paths) EXPECT_EQ(on_disk(p).count("NEW "), 1u) << p;
  }
}

INSTANTIATE_TEST_SUITE_P(Sides, GroupCommitOnAFullDisk,
                         ::testing::Values(FullCase{0, kDiskFull, false}, FullCase{1, kOk, true}));

}  // namespace
