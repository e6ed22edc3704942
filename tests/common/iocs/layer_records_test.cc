// The layer on the record manager stand-in, called through its exports as
// the product's dispatcher calls them.
#include <gtest/gtest.h>

#include "tests/common/iocs/iocs_fixture.h"
#include "tests/support/scripted_boxes.h"

namespace {

using namespace iocstest;

// Runs the exports in sequence against a real file in the temporary folder and checks the record
// image, the block's fields and the returned status. SetUp stores four records out of code order,
// so key 1, key 2 and physical order all differ and a read along the wrong path shows up. Reads
// depend on the position left by the call before, so the order of calls within a test matters.
class Layer : public IocsFixture {
 protected:
  void SetUp() override {
    IocsFixture::SetUp();
    open_with({rec("C003", 2, "gamma"), rec("A001", 1, "alpha"), rec("D004", 2, "delta"), rec("B002", 3, "beta")});
  }
};

TEST_F(Layer, OpenSendsTheOwnerAndAllocatesTheBlocks) {
  EXPECT_NE(b->hBDataBuf[kSlot], 0u);
  EXPECT_NE(b->hIDataBuf[kSlot], 0u);
  EXPECT_EQ(b->CachedCount[kSlot], 0);
  // SetUp had filled PathText with the manager's start options; the open replaces them with the
  // file's path.
  EXPECT_STREQ(b->PathText, b->FilePath[kSlot]);
  // The file carries the owner: without it the manager refuses.
  platform::settings::set_override("OwnerName", "9999");
  uint8_t pos[128] = {}, owner[5] = {'9', '9', '9', '9', 0};
  uint32_t len = 5;
  EXPECT_EQ(BTRCALL(0, pos, owner, &len, b->FilePath[kSlot], 255, 0), 51);
}

TEST_F(Layer, KeyedReadsFillTheImage) {
  set_key("B002");
  ASSERT_EQ(call(IOCS_GET_EQUAL, 5), 0);
  EXPECT_EQ(image_text(), rec("B002", 3, "beta"));
  ASSERT_EQ(call(IOCS_GET_NEXT, 6), 0);
  EXPECT_EQ(code(), "C003");
  ASSERT_EQ(call(IOCS_GET_PREVIOUS, 7), 0);
  EXPECT_EQ(code(), "B002");
  // Copies a single byte, so the buffer still ends in "002" and the search is for B002 itself, the
  // equal side of greater-or-equal.
  set_key("B");
  ASSERT_EQ(call(IOCS_GET_GREATER_OR_EQUAL, 9), 0);
  EXPECT_EQ(code(), "B002");
  set_key("D004");
  // D004 is the highest code, so nothing follows it and the end-of-file status 9 comes back
  // without a report.
  EXPECT_EQ(call(IOCS_GET_GREATER, 8), 9);
  ASSERT_EQ(call(IOCS_GET_LAST, 13, kFile, 2), 0);
  EXPECT_EQ(code(), "B002");
  ASSERT_EQ(call(IOCS_GET_FIRST, 12, kFile, 2), 0);
  EXPECT_EQ(code(), "A001");
  // The key buffer keeps the key of the last read: next goes on along key 2.
  ASSERT_EQ(call(IOCS_GET_NEXT, 6, kFile, 2), 0);
  // Groups in key 2 order are A001 (1), C003 and D004 (2), B002 (3); of the two equal ones, C003
  // was inserted first.
  EXPECT_EQ(code(), "C003");
}

TEST_F(Layer, MissingKeyGivesFourAndTheBufferAsItWas) {
  set_key("A001");
  ASSERT_EQ(call(IOCS_GET_EQUAL, 5), 0);
  std::memset(image, 'z', 16);
  b->CachedCount[kSlot] = 3;
  set_key("Q999");
  EXPECT_EQ(call(IOCS_GET_EQUAL, 5), 4);
  EXPECT_EQ(image_text(), rec("A001", 1, "alpha"));  // the data buffer's earlier contents
  EXPECT_EQ(b->CachedCount[kSlot], 0);
}

TEST_F(Layer, UpdateDeleteAndPositions) {
  set_key("C003");
  ASSERT_EQ(call(IOCS_GET_EQUAL, 5), 0);
  ASSERT_EQ(call(IOCS_GET_POSITION, 22), 0);
  uint32_t c3 = b->Position;
  // The group may change from 2 to 7 because key 2 is modifiable; the code stays, as key 1 lacks
  // that flag.
  std::memcpy(image, rec("C003", 7, "changed").data(), 16);
  ASSERT_EQ(call(IOCS_UPDATE, 3), 0);
  // Moves to another record first, so the direct read has to find C003 through the saved position.
  ASSERT_EQ(call(IOCS_GET_FIRST, 12), 0);
  b->Position = c3;
  ASSERT_EQ(call(IOCS_GET_DIRECT, 23), 0);
  EXPECT_EQ(image_text(), rec("C003", 7, "changed"));
  ASSERT_EQ(call(IOCS_DELETE, 4), 0);
  // The position outlives the deleted record: next goes on from where C003 stood.
  ASSERT_EQ(call(IOCS_GET_NEXT, 6), 0);
  EXPECT_EQ(code(), "D004");
}

TEST_F(Layer, StepsStatAndTransactions) {
  ASSERT_EQ(call(IOCS_STEP_FIRST, 33), 0);
  // Step reads follow physical order, here the order of insertion, not the codes.
  EXPECT_EQ(code(), "C003");
  ASSERT_EQ(call(IOCS_STEP_NEXT, 24), 0);
  EXPECT_EQ(code(), "A001");
  ASSERT_EQ(call(IOCS_STEP_PREVIOUS, 35), 0);
  EXPECT_EQ(code(), "C003");
  ASSERT_EQ(call(IOCS_STAT, 15), 0);
  uint32_t records;
  // The record count is the 4-byte value after three 2-byte words, at offset 6.
  std::memcpy(&records, b->StatBuf[kSlot] + 6, 4);
  EXPECT_EQ(records, 4u);
  ASSERT_EQ(call(IOCS_BEGIN_TRANSACTION, 19, 0, 0), 0);
  insert(rec("E005", 1, "kept"));
  ASSERT_EQ(call(IOCS_END_TRANSACTION, 20, 0, 0), 0);
  set_key("E005");
  EXPECT_EQ(call(IOCS_GET_EQUAL, 5), 0);
}

TEST_F(Layer, LocksAndUnlock) {
  set_key("A001");
  ASSERT_EQ(call(IOCS_GET_EQUAL, 405), 0);  // a multiple no-wait lock
  ASSERT_EQ(call(IOCS_GET_POSITION, 22), 0);
  // Key number -1 releases one record of a multiple lock, named by the position in the first four
  // bytes of the image.
  std::memcpy(image, &b->Position, 4);
  ASSERT_EQ(call(IOCS_UNLOCK, 27, kFile, -1), 0);
  ASSERT_EQ(call(IOCS_GET_EQUAL, 205), 0);
  ASSERT_EQ(call(IOCS_UNLOCK, 27, kFile, 0), 0);
}

TEST_F(Layer, CloseAndStatOfAClosedFile) {
  ASSERT_EQ(call(IOCS_CLOSE, 1), 0);
  EXPECT_EQ(b->hBDataBuf[kSlot], 0u);
  EXPECT_EQ(b->lpBDataBuf[kSlot], nullptr);
  std::memset(b->StatBuf[kSlot], 0x5A, 16);
  // On a closed file, stat and close hand status 3 back to the caller, whereas a keyed read ends
  // the program with it.
  EXPECT_EQ(call(IOCS_STAT, 15), 3);
  EXPECT_EQ(b->StatBuf[kSlot][0], 0x5A);
  EXPECT_EQ(call(IOCS_CLOSE, 1), 3);
}

TEST_F(Layer, ExtendedInsertWritesTheGatheredRecords) {
  uint8_t* buf = b->lpBDataBuf[kSlot];
  // The first two bytes are left for the count. Each entry is a 2-byte length and 16 bytes of
  // record, so the entries start at 2 and 20.
  size_t at = 2;
  for (auto r : {rec("F006", 4, "f"), rec("G007", 4, "g")}) {
    uint16_t len = 16;
    std::memcpy(buf + at, &len, 2);
    std::memcpy(buf + at + 2, r.data(), 16);
    at += 18;
  }
  // The number of gathered records is passed here; the buffer's first word is not filled in by the
  // test.
  b->CachedCount[kSlot] = 2;
  ASSERT_EQ(call(IOCS_INSERT_EXTENDED, 40), 0);
  // Finding the second record shows that the layer got past the first entry.
  set_key("G007");
  EXPECT_EQ(call(IOCS_GET_EQUAL, 5), 0);
}

TEST_F(Layer, TerminateFreesTheBlocksAndStops) {
  ASSERT_EQ(call(IOCS_TERMINATE, 42, 5, 0), 1);
  EXPECT_EQ(b->hBDataBuf[kSlot], 0u);
  size_t n = env->ops.size();
  // Guards the index n - 2 below.
  ASSERT_GE(n, 2u);
  // The last two operations must be reset (28) and then stop (25).
  EXPECT_EQ(env->ops[n - 2], 28);
  EXPECT_EQ(env->ops[n - 1], 25);
  // Stopped: the file is closed.
  set_key("A001");
  EXPECT_EXIT(with_echo([&] { call(IOCS_GET_EQUAL, 5); }), ::testing::ExitedWithCode(1),
              "Status=\\[0003:B_NO_OPEN\\]");
}

}  // namespace
