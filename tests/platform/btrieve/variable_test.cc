// Variable-length records: a fixed part that holds the keys, and records
// of any length behind it; and a concurrent transaction.
#include <gtest/gtest.h>

#include "tests/platform/btrieve/btr_test_util.h"

namespace {

using namespace btrieve;
using btrtest::BtrFile;
using btrtest::Seg;

TEST(VariableLength, RecordsLongerThanTheFixedPart) {
  btrtest::TempDir dir;
  BtrFile f;
  std::string path = dir.file("VAR.DBX");
  ASSERT_EQ(f.create(path, btrtest::create_buffer(8, 512, kFileVariableLength, {{Seg{1, 4, 0}}})), 0);
  ASSERT_EQ(f.open(path), 0);
  std::string long_one = "K001" + std::string(1880, 'v');
  ASSERT_EQ(f.insert(long_one), 0);
  ASSERT_EQ(f.insert("K002...."), 0);
  EXPECT_EQ(f.insert("K003"), kDataBufferTooShort);  // shorter than the fixed part
  ASSERT_EQ(f.get(kGetEqual, 0, "K001"), 0);
  EXPECT_EQ(f.len, long_one.size());
  EXPECT_EQ(f.record(), long_one);
  // A buffer shorter than the record gets what fits, with status 22.
  EXPECT_EQ(f.call(kGetEqual, 0, 100), kDataBufferTooShort);
  EXPECT_EQ(f.len, 100u);
  EXPECT_EQ(f.record(), long_one.substr(0, 100));
  ASSERT_EQ(f.get(kGetEqual, 0, "K002"), 0);
  EXPECT_EQ(f.len, 8u);
  ASSERT_EQ(f.update("K002" + std::string(300, 'w')), 0);
  ASSERT_EQ(f.get(kGetEqual, 0, "K002"), 0);
  EXPECT_EQ(f.len, 304u);
  ASSERT_EQ(f.call(kStat, 0, 880), 0);
  FileSpecHead head;
  std::memcpy(&head, f.buf.data(), sizeof head);
  EXPECT_EQ(head.file_flags, kFileVariableLength);
  EXPECT_EQ(head.record_length, 8);
}

TEST(ConcurrentTransaction, CommitsLikeAnExclusiveOne) {
  btrtest::TempDir dir;
  BtrFile f;
  std::string path = dir.file("CON.DBX");
  ASSERT_EQ(f.create(path, btrtest::create_buffer(4, 512, 0, {{Seg{1, 2, 0}}})), 0);
  ASSERT_EQ(f.open(path), 0);
  ASSERT_EQ(f.call(kBeginTransaction + kConcurrentTransaction, 0, 0), 0);
  ASSERT_EQ(f.insert("aa.."), 0);
  ASSERT_EQ(f.get(kGetEqual, 0, "aa"), 0);  // its own insert is visible
  ASSERT_EQ(f.call(kEndTransaction, 0, 0), 0);
  BtrFile g;
  ASSERT_EQ(g.open(path), 0);
  EXPECT_EQ(g.get(kGetEqual, 0, "aa"), 0);
}

}  // namespace
