// Positions on a key path and in physical order, across deletes, ends of
// file and key changes.
#include <gtest/gtest.h>

#include "tests/platform/btrieve/btr_test_util.h"

namespace {

using namespace btrieve;
using btrtest::BtrFile;
using btrtest::Seg;

// Checks where a handle stands after reads, deletes, failed calls, updates and aborted
// transactions. The fixture fills a small file with the records a to e, and each test moves a
// handle by key (get) or in physical order (step), then looks at the first byte of the buffer to
// see which record it landed on. The second byte is the same for all five at the start, so key 1
// begins as one group of duplicates. Tests that need a rival writer open a second handle on the
// same path.
std::string rec(char c, char g) { return std::string{c, g, 'x', 'x'}; }

class Positioning : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.file("POS.DBX");
    // Key 0: byte 1, unique; key 1: byte 2 with duplicates, modifiable.
    ASSERT_EQ(f.create(path, btrtest::create_buffer(4, 512, 0,
                                                    {{Seg{1, 1, 0}}, {Seg{2, 1, kKeyDuplicates | kKeyModifiable}}})),
              0);
    ASSERT_EQ(f.open(path), 0);
    for (char c : std::string("abcde")) ASSERT_EQ(f.insert(rec(c, 'g')), 0);
  }
  void TearDown() override { f.close(); }
  // Reads whatever the buffer holds, so it only tells the current record after a read that
  // answered 0.
  char at() const { return static_cast<char>(f.buf[0]); }

  btrtest::TempDir dir;
  std::string path;
  BtrFile f;
};

TEST_F(Positioning, NextAndPreviousAfterADelete) {
  ASSERT_EQ(f.get(kGetEqual, 0, "c"), 0);
  ASSERT_EQ(f.remove(), 0);
  ASSERT_EQ(f.get(kGetNext, 0), 0);
  EXPECT_EQ(at(), 'd');
  ASSERT_EQ(f.get(kGetEqual, 0, "d"), 0);
  ASSERT_EQ(f.remove(), 0);
  // Both c and d are gone by now, so going back from the place of d has to pass the gap of c as
  // well and land on b.
  ASSERT_EQ(f.get(kGetPrevious, 0), 0);
  EXPECT_EQ(at(), 'b');
}

TEST_F(Positioning, DuplicatesAfterADelete) {
  ASSERT_EQ(f.get(kGetEqual, 1, "g"), 0);
  ASSERT_EQ(f.get(kGetNext, 1), 0);
  ASSERT_EQ(f.get(kGetNext, 1), 0);
  EXPECT_EQ(at(), 'c');
  ASSERT_EQ(f.remove(), 0);
  // All the key values are equal here, so the value alone cannot say where to go on: the place
  // among the duplicates has to outlive the delete.
  ASSERT_EQ(f.get(kGetNext, 1), 0);
  EXPECT_EQ(at(), 'd');
  ASSERT_EQ(f.get(kGetPrevious, 1), 0);
  EXPECT_EQ(at(), 'b');
}

TEST_F(Positioning, StepsAfterADelete) {
  ASSERT_EQ(f.step(kStepFirst), 0);
  ASSERT_EQ(f.step(kStepNext), 0);
  EXPECT_EQ(at(), 'b');
  ASSERT_EQ(f.remove(), 0);
  ASSERT_EQ(f.step(kStepNext), 0);
  EXPECT_EQ(at(), 'c');
  ASSERT_EQ(f.remove(), 0);
  ASSERT_EQ(f.step(kStepPrevious), 0);
  EXPECT_EQ(at(), 'a');
}

TEST_F(Positioning, DeletingEveryRecordWhileWalking) {
  ASSERT_EQ(f.get(kGetFirst, 0), 0);
  int deleted = 0;
  // Each Next starts from the place of the record just removed. Were that place lost with the
  // record, the walk would stop early and the count would fall short of 5.
  for (int16_t s = 0; s == 0; s = f.get(kGetNext, 0)) {
    ASSERT_EQ(f.remove(), 0);
    ++deleted;
  }
  EXPECT_EQ(deleted, 5);
  EXPECT_EQ(f.get(kGetFirst, 0), kEndOfFile);
}

TEST_F(Positioning, PastTheEndAndBack) {
  ASSERT_EQ(f.get(kGetLast, 0), 0);
  EXPECT_EQ(f.get(kGetNext, 0), kEndOfFile);
  EXPECT_EQ(f.get(kGetNext, 0), kEndOfFile);
  // Running off the end, even twice, leaves the position behind e, so Previous answers e and not
  // d. The front behaves the same way: Next after it answers a, not b.
  ASSERT_EQ(f.get(kGetPrevious, 0), 0);
  EXPECT_EQ(at(), 'e');
  ASSERT_EQ(f.get(kGetFirst, 0), 0);
  EXPECT_EQ(f.get(kGetPrevious, 0), kEndOfFile);
  ASSERT_EQ(f.get(kGetNext, 0), 0);
  EXPECT_EQ(at(), 'a');
}

TEST_F(Positioning, NextNeedsAPositionOnTheSameKey) {
  BtrFile g;
  ASSERT_EQ(g.open(path), 0);
  // The position belongs to the handle: f has one from its inserts, but g has only opened the
  // file.
  EXPECT_EQ(g.get(kGetNext, 0), kInvalidPositioning);
  EXPECT_EQ(g.remove(), kInvalidPositioning);
  EXPECT_EQ(g.position(), 0u);
  ASSERT_EQ(g.get(kGetFirst, 0), 0);
  EXPECT_EQ(g.get(kGetNext, 1), kDifferentKeyNumber);
  g.close();
}

TEST_F(Positioning, AFailedReadKeepsThePosition) {
  ASSERT_EQ(f.get(kGetEqual, 0, "b"), 0);
  EXPECT_EQ(f.get(kGetEqual, 0, "z"), kKeyNotFound);
  ASSERT_EQ(f.get(kGetNext, 0), 0);
  EXPECT_EQ(at(), 'c');
}

TEST_F(Positioning, UpdateFollowsTheNewKeyValue) {
  ASSERT_EQ(f.get(kGetEqual, 1, "g"), 0);  // a
  // The update names key 1, so the position moves along with the record to its new value. With h
  // behind the four remaining g records, Previous gives e, the last of them, and nothing follows
  // a.
  ASSERT_EQ(f.update(rec('a', 'h'), 1), 0);
  ASSERT_EQ(f.get(kGetPrevious, 1), 0);
  EXPECT_EQ(at(), 'e');
  ASSERT_EQ(f.get(kGetNext, 1), 0);
  EXPECT_EQ(at(), 'a');
  EXPECT_EQ(f.get(kGetNext, 1), kEndOfFile);
}

TEST_F(Positioning, OtherHandleChangesShowAndConflict) {
  BtrFile g;
  ASSERT_EQ(g.open(path), 0);
  ASSERT_EQ(f.get(kGetEqual, 0, "b"), 0);
  ASSERT_EQ(g.get(kGetEqual, 0, "b"), 0);
  ASSERT_EQ(g.update(rec('b', 'k')), 0);
  // f read the record before g changed it.
  EXPECT_EQ(f.update(rec('b', 'm')), kConflict);
  ASSERT_EQ(f.get(kGetEqual, 0, "b"), 0);
  EXPECT_EQ(f.buf[1], 'k');
  ASSERT_EQ(g.remove(), 0);
  EXPECT_EQ(f.remove(), kConflict);
  // The refused delete leaves f at the place of b, although the record itself is gone, so Next
  // goes on to c.
  ASSERT_EQ(f.get(kGetNext, 0), 0);
  EXPECT_EQ(at(), 'c');
  g.close();
}

}  // namespace

namespace {

// A walk that read ahead inside a transaction which is then aborted: the
// rows it inserted, changed or deleted are handed out as they were
// before, never as the aborted transaction left them, on a key path and
// in physical order, in an exclusive and a concurrent transaction.
TEST_F(Positioning, AWalkNeverAnswersTheRowsOfAnAbortedTransaction) {
  for (bool keyed : {true, false}) {
    for (int begin : {int{kBeginTransaction}, kBeginTransaction + kConcurrentTransaction}) {
      std::string what = std::string(keyed ? "key" : "physical") + (begin == kBeginTransaction ? ", exclusive" : ", concurrent");
      auto first = [&] { return keyed ? f.get(kGetFirst, 0) : f.step(kStepFirst); };
      auto next = [&] { return keyed ? f.get(kGetNext, 0) : f.step(kStepNext); };
      ASSERT_EQ(first(), 0) << what;
      ASSERT_EQ(f.call(begin, 0, 0), 0) << what;
      BtrFile other;
      ASSERT_EQ(other.open(path), 0);
      for (char c : std::string("fgh")) ASSERT_EQ(other.insert(rec(c, 't')), 0) << what;
      ASSERT_EQ(other.get(kGetEqual, 0, "c"), 0) << what;
      ASSERT_EQ(other.update(rec('c', 't')), 0) << what;
      ASSERT_EQ(other.get(kGetEqual, 0, "d"), 0) << what;
      ASSERT_EQ(other.remove(), 0) << what;
      // Read ahead over what the transaction wrote.
      ASSERT_EQ(next(), 0) << what;
      EXPECT_EQ(at(), 'b') << what;
      // The writes made through the other handle belong to this transaction too, so the abort
      // undoes them and each of the four rounds starts again from a to e.
      ASSERT_EQ(f.call(kAbortTransaction, 0, 0), 0) << what;
      std::string walked;
      while (next() == 0) walked += f.record().substr(0, 2);
      // Two bytes for each record after b. Had the aborted writes shown through, the walk would
      // have read ctegftgtht: c changed, d missing, and f, g and h added.
      EXPECT_EQ(walked, "cgdgeg") << what;
    }
  }
}

}  // namespace
