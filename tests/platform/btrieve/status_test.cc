// The status of each error path, as the record layer expects the numbers.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/platform/btrieve/btr_test_util.h"

namespace {

using namespace btrieve;
using btrtest::BtrFile;
using btrtest::Seg;

// Provokes the manager's refusals one by one and compares the status each call returns. The
// fixture creates a file of 8-byte records with a unique two-byte key, inserts aa and bb, and
// keeps it open through f, so other handles meet f as a rival for the file and its records. Most
// calls go through BtrFile; BTRCALL is used directly where a test needs its own key length,
// operation code or position block.
class Statuses : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.file("ST.DBX");
    spec = btrtest::create_buffer(8, 512, 0, {{Seg{1, 2, 0}}});
    ASSERT_EQ(f.create(path, spec), 0);
    ASSERT_EQ(f.open(path), 0);
    ASSERT_EQ(f.insert("aa......"), 0);
    ASSERT_EQ(f.insert("bb......"), 0);
  }
  void TearDown() override {
    f.close();
    // An ASSERT that fails returns from the test at once and can leave a transaction open, which
    // would carry over into the next test. The status is not looked at, since with no transaction
    // open the call answers kEndAbortError.
    BTRCALL(kAbortTransaction, nullptr, nullptr, nullptr, nullptr, 0, 0);
  }

  btrtest::TempDir dir;
  std::string path;
  std::string spec;
  BtrFile f;
};

TEST_F(Statuses, OpenAndCreate) {
  BtrFile g;
  EXPECT_EQ(g.open(dir.file("MISSING.DBX")), kFileNotFound);
  EXPECT_EQ(g.open(""), kInvalidFileName);
  EXPECT_EQ(g.open(dir.path()), kInvalidFileName);
  std::ofstream(dir.file("TEXT.DBX")) << "not a record file at all, but long enough to be read as one.";
  EXPECT_EQ(g.open(dir.file("TEXT.DBX")), kNotARecordFile);
  EXPECT_EQ(g.open(path, 3), kModeError);
  EXPECT_EQ(g.create(path, spec, -1), kFileAlreadyExists);
  // With -1 the existing file itself is the obstacle; with 0 the call gets past that and stops at
  // the open handle.
  EXPECT_EQ(g.create(path, spec, 0), kFileInUse);  // f has it open
  EXPECT_EQ(g.create(dir.file("NO/DIR.DBX"), spec), kCreateIoError);
  // Each definition is paired with the status it must give. For example, a key of 2 bytes at
  // position 8 would reach byte 9 of an 8-byte record, and the two segments with differing
  // duplicate flags belong to one and the same key.
  struct {
    std::string spec;
    int16_t status;
  } bad[] = {
      {btrtest::create_buffer(8, 500, 0, {{Seg{1, 2, 0}}}), kPageSizeError},
      {btrtest::create_buffer(2, 512, 0, {{Seg{1, 2, 0}}}), kRecordLengthError},
      {btrtest::create_buffer(8, 512, 0, {{Seg{8, 2, 0}}}), kKeyPositionError},
      {btrtest::create_buffer(8, 512, 0, {{Seg{1, 0, 0}}}), kKeyLengthError},
      {btrtest::create_buffer(8, 512, 0, {{Seg{1, 3, kKeyExtendedType, kTypeInteger}}}), kKeyTypeError},
      {btrtest::create_buffer(8, 512, 0, {{Seg{1, 1, kKeyDuplicates}, Seg{2, 1, 0}}}), kInconsistentKeyFlags},
      {btrtest::create_buffer(8, 512, 0, {{Seg{1, 2, 0}}}).substr(0, 20), kDataBufferTooShort},
  };
  for (const auto& b : bad) EXPECT_EQ(g.create(dir.file("BAD.DBX"), b.spec), b.status);
}

TEST_F(Statuses, Buffers) {
  EXPECT_EQ(f.call_with(kInsert, 0, "cc"), kDataBufferTooShort);
  EXPECT_EQ(f.call_with(kInsert, 0, "cc.........."), kDataBufferTooShort);  // fixed length
  ASSERT_EQ(f.get(kGetEqual, 0, "aa"), 0);
  EXPECT_EQ(f.call(kGetEqual, 0, 4), kDataBufferTooShort);
  // The record has 8 bytes, but len must report the 4 that the buffer has room for.
  EXPECT_EQ(f.len, 4u);
  // The key length passed is 1, one byte less than key 0 needs.
  EXPECT_EQ(BTRCALL(kGetFirst, f.pos, f.buf.data(), &f.len, f.key, 1, 0), kKeyBufferTooShort);
  EXPECT_EQ(f.call(kGetPosition, 0, 2), kDataBufferTooShort);
}

TEST_F(Statuses, KeysAndPositions) {
  EXPECT_EQ(f.get(kGetFirst, 1), kInvalidKeyNumber);
  EXPECT_EQ(f.get(kGetFirst, -1), kInvalidKeyNumber);
  EXPECT_EQ(f.insert("aa......"), kDuplicateKey);
  EXPECT_EQ(f.update("cc......"), kModifiableKeyChanged);  // the insert left bb current
  BtrFile g;
  ASSERT_EQ(g.open(path), 0);
  // The same update as on f above, but g has no current record, and that is reported ahead of the
  // changed key.
  EXPECT_EQ(g.update("cc......"), kInvalidPositioning);
  EXPECT_EQ(g.get(kGetNext, 0), kInvalidPositioning);
  g.close();
  EXPECT_EQ(BTRCALL(99, f.pos, f.buf.data(), &f.len, f.key, 255, 0), kInvalidOperation);
  // The lock codes are added to reads elsewhere in these tests; an insert does not accept one.
  EXPECT_EQ(BTRCALL(kInsert + kSingleNoWaitLock, f.pos, f.buf.data(), &f.len, f.key, 255, 0), kInvalidOperation);
  uint8_t stranger[128] = {};
  EXPECT_EQ(BTRCALL(kGetFirst, stranger, f.buf.data(), &f.len, f.key, 255, 0), kFileNotOpen);
}

TEST_F(Statuses, Transactions) {
  EXPECT_EQ(f.call(kEndTransaction, 0, 0), kEndAbortError);
  EXPECT_EQ(f.call(kAbortTransaction, 0, 0), kEndAbortError);
  ASSERT_EQ(f.call(kBeginTransaction, 0, 0), 0);
  EXPECT_EQ(f.call(kBeginTransaction, 0, 0), kBeginTransactionError);
  // The refused second begin must leave the first transaction running, or this end would fail.
  ASSERT_EQ(f.call(kEndTransaction, 0, 0), 0);
}

TEST_F(Statuses, AccessModes) {
  BtrFile ro;
  ASSERT_EQ(ro.open(path, kOpenReadOnly), 0);
  EXPECT_EQ(ro.insert("cc......"), kAccessDenied);
  ASSERT_EQ(ro.get(kGetFirst, 0), 0);
  EXPECT_EQ(ro.remove(), kAccessDenied);
  ro.close();
  BtrFile ex;
  EXPECT_EQ(ex.open(path, kOpenExclusive), kFileInUse);  // f has it open
  f.close();
  ASSERT_EQ(ex.open(path, kOpenExclusive), 0);
  EXPECT_EQ(f.open(path), kFileInUse);
  ex.close();
  // Succeeds only because closing ex gave up its exclusive hold.
  ASSERT_EQ(f.open(path), 0);
}

TEST_F(Statuses, LocksBetweenHandles) {
  BtrFile g;
  ASSERT_EQ(g.open(path), 0);
  ASSERT_EQ(f.get(kGetEqual + kSingleNoWaitLock, 0, "aa"), 0);
  EXPECT_EQ(g.get(kGetEqual + kSingleNoWaitLock, 0, "aa"), kRecordInUse);
  // The lock is held by f in this same thread, so waiting could never end; the call has to answer
  // instead of blocking.
  EXPECT_EQ(g.get(kGetEqual + kSingleWaitLock, 0, "aa"), kDeadlockDetected);
  ASSERT_EQ(g.get(kGetEqual, 0, "aa"), 0);  // reading without a lock is free
  EXPECT_EQ(g.update("aa-g...."), kRecordInUse);
  // f still holds its single lock on aa, and one handle cannot mix single and multiple locks. The
  // reverse order is refused below.
  EXPECT_EQ(f.get(kGetEqual + kMultiNoWaitLock, 0, "bb"), kIncompatibleLockType);
  ASSERT_EQ(f.update("aa-f...."), 0);  // the update releases the single lock
  ASSERT_EQ(g.get(kGetEqual + kSingleNoWaitLock, 0, "aa"), 0);
  // Multiple locks, released one by position or all at once.
  ASSERT_EQ(f.get(kGetEqual + kMultiNoWaitLock, 0, "bb"), 0);
  uint32_t pb = f.position();
  EXPECT_EQ(f.get(kGetEqual + kSingleNoWaitLock, 0, "bb"), kIncompatibleLockType);
  uint32_t nowhere = 12345;
  std::memcpy(f.buf.data(), &nowhere, 4);
  // Key number -1 releases the one lock whose position is in the buffer, and no lock is held at
  // 12345.
  EXPECT_EQ(f.call(kUnlock, -1, 4), kLockError);
  std::memcpy(f.buf.data(), &pb, 4);
  ASSERT_EQ(f.call(kUnlock, -1, 4), 0);
  // g has held aa since its last locked read, so it must let go before f can lock it. f can take a
  // single lock again because its multiple lock on bb was released just above.
  ASSERT_EQ(g.call(kUnlock, 0, 0), 0);
  ASSERT_EQ(f.get(kGetEqual + kSingleNoWaitLock, 0, "aa"), 0);
  g.close();
}

TEST_F(Statuses, LockLimitOfTheStartOptions) {
  ASSERT_EQ(WBTRVINIT("/M:64 /P:4096 /B:16 /F:40 /L:1 /N:12 /T:/tmp/BTRIEVE.TRN"), 0);
  ASSERT_EQ(f.get(kGetEqual + kMultiNoWaitLock, 0, "aa"), 0);
  EXPECT_EQ(f.get(kGetEqual + kMultiNoWaitLock, 0, "bb"), kLockError);
  ASSERT_EQ(f.call(kUnlock, -2, 0), 0);
  ASSERT_EQ(f.get(kGetEqual + kMultiNoWaitLock, 0, "bb"), 0);
  // The start options are not tied to a handle, so the limit of one lock is raised again for
  // whatever runs next.
  ASSERT_EQ(WBTRVINIT("/L:255"), 0);
  EXPECT_EQ(WBTRVINIT("/P:1000"), kInvalidPageSizeParameter);
  EXPECT_EQ(WBTRVINIT("/N:19"), kFilesInTransactionOutOfRange);
  EXPECT_EQ(WBTRVINIT("nonsense"), kIncorrectParameter);
}

TEST_F(Statuses, StopClosesEverything) {
  ASSERT_EQ(f.call(kBeginTransaction, 0, 0), 0);
  ASSERT_EQ(f.insert("cc......"), 0);
  ASSERT_EQ(WBTRVSTOP(), 0);
  // The stop closed f from underneath, so its old position block no longer counts as open.
  EXPECT_EQ(f.get(kGetFirst, 0), kFileNotOpen);
  ASSERT_EQ(f.open(path), 0);
  EXPECT_EQ(f.get(kGetEqual, 0, "cc"), kKeyNotFound);  // rolled back
  // The transaction ended with the stop, so reopening the file does not bring it back and there is
  // nothing to end.
  EXPECT_EQ(f.call(kEndTransaction, 0, 0), kEndAbortError);
}

}  // namespace
