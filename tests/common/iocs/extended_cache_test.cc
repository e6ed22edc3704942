// The extended-read cache: one manager call per batch, records handed out
// one per call, the end marker, and files of many sizes around the batch.
#include <gtest/gtest.h>

#include "tests/common/iocs/iocs_fixture.h"
#include "tests/support/scripted_boxes.h"

namespace {

using namespace iocstest;

std::string code_for(int i) {
  char c[16];
  std::snprintf(c, sizeof c, "%04d", i);
  return c;
}

class Cache : public IocsFixture, public ::testing::WithParamInterface<int> {
 protected:
  void fill(int n) {
    create_file();
    ASSERT_EQ(call(IOCS_OPEN, 0, kFile, 0), 0);
    ASSERT_EQ(call(IOCS_BEGIN_TRANSACTION, 19, 0, 0), 0);
    for (int i = 0; i < n; ++i) insert(rec(code_for(i), 1, "r"));
    ASSERT_EQ(call(IOCS_END_TRANSACTION, 20, 0, 0), 0);
  }
};

// The table conversion's loop: get first, then extended reads, laying the
// descriptor whenever the cache is empty.
TEST_P(Cache, ReadsEveryRecordOnceWithOneCallPerBatch) {
  int n = GetParam();
  fill(n);
  uint16_t batch = b->ExtendedCount[kSlot];
  ASSERT_EQ(batch, 46);
  env->manager_calls = 0;
  std::vector<std::string> seen;
  int32_t s = call(IOCS_GET_FIRST, 12);
  while (s != 9) {
    ASSERT_EQ(s, 0);
    seen.push_back(code());
    if (b->CachedCount[kSlot] == 0) lay_descriptor(batch);
    s = call(IOCS_GET_NEXT_EXTENDED, 36);
  }
  ASSERT_EQ(static_cast<int>(seen.size()), n);
  for (int i = 0; i < n; ++i) EXPECT_EQ(seen[i], code_for(i));
  // The first read, one call per full batch, one for the last (short) one.
  int expected = n == 0 ? 1 : 1 + (n - 1) / batch + 1;
  EXPECT_EQ(env->manager_calls, expected) << n;
  if (n == 0) return;  // an empty file gives no position to go on from
  // At the end a waiting marker answers without a call; an empty cache
  // asks the manager again.
  bool marker = b->CachedCount[kSlot] > 0;
  if (!marker) lay_descriptor(batch);
  int before = env->manager_calls;
  EXPECT_EQ(call(IOCS_GET_NEXT_EXTENDED, 36), 9);
  EXPECT_EQ(env->manager_calls, before + (marker ? 0 : 1));
}

INSTANTIATE_TEST_SUITE_P(RecordCounts, Cache, ::testing::Values(0, 1, 2, 4, 45, 46, 47, 48, 93, 140),
                         [](const auto& info) { return "Records" + std::to_string(info.param); });

TEST_F(Cache, ThreeRecordsWithEndOfFile) {
  fill(4);
  ASSERT_EQ(call(IOCS_GET_FIRST, 12), 0);
  lay_descriptor(46);
  env->manager_calls = 0;
  for (int i = 1; i <= 3; ++i) {
    ASSERT_EQ(call(IOCS_GET_NEXT_EXTENDED, 36), 0);
    EXPECT_EQ(code(), code_for(i));
  }
  EXPECT_EQ(env->manager_calls, 1);
  EXPECT_EQ(b->CachedCount[kSlot], 1);  // the marker
  EXPECT_EQ(call(IOCS_GET_NEXT_EXTENDED, 36), 9);
  EXPECT_EQ(call(IOCS_STEP_NEXT_EXTENDED, 38), 9);
  EXPECT_EQ(env->manager_calls, 1);
  // A keyed read empties the cache; the next extended read asks again.
  ASSERT_EQ(call(IOCS_GET_FIRST, 12), 0);
  EXPECT_EQ(b->CachedCount[kSlot], 0);
}

TEST_F(Cache, StepReadsLeaveTheCache) {
  fill(3);
  ASSERT_EQ(call(IOCS_GET_FIRST, 12), 0);
  lay_descriptor(1);
  ASSERT_EQ(call(IOCS_GET_NEXT_EXTENDED, 36), 0);
  b->CachedCount[kSlot] = 5;
  ASSERT_EQ(call(IOCS_STEP_FIRST, 33), 0);
  EXPECT_EQ(b->CachedCount[kSlot], 5);
  b->CachedCount[kSlot] = 0;
}

TEST_F(Cache, FilterLimitCountsOnlyForGetNextExtended) {
  fill(3);
  ASSERT_EQ(call(IOCS_GET_FIRST, 12), 0);
  lay_descriptor(46);
  env->script = {64};
  // The scripted 64 comes with whatever the buffer holds: the descriptor,
  // whose first word (16) reads as a count; write a real reply instead.
  uint8_t* buf = b->lpBDataBuf[kSlot];
  uint16_t count = 2, len = 16;
  uint32_t pos = 7;
  std::memcpy(buf, &count, 2);
  for (int i = 0; i < 2; ++i) {
    std::memcpy(buf + 2 + i * 22, &len, 2);
    std::memcpy(buf + 4 + i * 22, &pos, 4);
    std::memcpy(buf + 8 + i * 22, rec(code_for(10 + i), 1, "x").data(), 16);
  }
  EXPECT_EQ(call(IOCS_GET_NEXT_EXTENDED, 36), 64);
  EXPECT_EQ(code(), "0010");
  EXPECT_EQ(call(IOCS_GET_NEXT_EXTENDED, 36), 0);
  EXPECT_EQ(code(), "0011");
  EXPECT_EQ(b->CachedCount[kSlot], 0);
}

TEST_F(Cache, CancelInTheBusyBoxLeavesTheCacheEmpty) {
  fill(3);
  ASSERT_EQ(call(IOCS_GET_FIRST, 12), 0);
  lay_descriptor(46);
  std::string before = image_text();
  testsupport::ScriptedBoxes boxes({platform::win::IDCANCEL});
  env->script = {84, 84, 84, 84, 84};
  EXPECT_EQ(call(IOCS_GET_NEXT_EXTENDED, 36), 84);
  EXPECT_EQ(b->CachedCount[kSlot], 0);
  EXPECT_EQ(image_text(), before);
}

TEST_F(Cache, RejectCountWithoutRecordsSendsTheDescriptorAgain) {
  fill(60);
  ASSERT_EQ(call(IOCS_GET_FIRST, 12), 0);
  // Codes from 0050 on pass; at most 10 rejects per call.
  uint8_t* d = b->lpBDataBuf[kSlot];
  std::string desc;
  auto put16 = [&](uint16_t v) { desc.append(reinterpret_cast<const char*>(&v), 2); };
  put16(0);
  desc += "EG";
  put16(10);
  put16(1);
  desc += '\0';  // string
  put16(4);
  put16(0);
  desc += '\x05';  // greater or equal
  desc += '\0';    // last term
  desc += "0050";
  put16(46);
  put16(1);
  put16(16);
  put16(0);
  uint16_t n = static_cast<uint16_t>(desc.size());
  std::memcpy(desc.data(), &n, 2);
  std::memcpy(d, desc.data(), desc.size());
  env->manager_calls = 0;
  ASSERT_EQ(call(IOCS_GET_NEXT_EXTENDED, 36), 0);
  EXPECT_EQ(code(), "0050");
  EXPECT_EQ(env->manager_calls, 5);  // four calls of ten rejects each, then the records
}

}  // namespace

namespace {

using namespace iocstest;

class CacheReports : public IocsFixture {};

TEST_F(CacheReports, FilterLimitOfTheOtherExtendedReadsIsReported) {
  EXPECT_EXIT(with_echo([&] {
                open_with({rec("A001", 1, "a")});
                ASSERT_EQ(call(IOCS_GET_LAST, 13), 0);
                lay_descriptor(46);
                env->script = {64};
                call(IOCS_GET_PREVIOUS_EXTENDED, 37);
              }),
              ::testing::ExitedWithCode(1), "Status=\\[0064:B_FILTER_LIMIT_REACHED\\]\nFunctionNo=\\[037:");
}

TEST_F(CacheReports, TerminateWithFileZeroFreesNothingAndStillStops) {
  open_with({rec("A001", 1, "a")});
  EXPECT_EQ(call(IOCS_TERMINATE, 42, 0, 0), 1);
  EXPECT_NE(b->hBDataBuf[kSlot], 0u);
  EXPECT_EQ(env->ops, (std::vector<uint16_t>{28, 25}));
}

}  // namespace
