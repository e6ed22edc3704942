// Busy answers: five calls at once, then the message; waits of 2 seconds
// between rounds; Cancel where the form allows it. One case against a
// record really held by another process.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/common/iocs/iocs_fixture.h"
#include "tests/support/scripted_boxes.h"

namespace {

using namespace iocstest;
namespace pw = platform::win;
using testsupport::ScriptedBoxes;

// Drives the layer's exports while env->script supplies busy statuses, so a test fixes how many
// calls fail before one reaches the manager. ScriptedBoxes answers and records the boxes, env->ops
// and env->waits record calls and pauses, and the tests compare the counts. SetUp leaves the file
// open with two records and the operation list empty. The last case leaves the script empty and
// forks a process that takes a real lock, with two pipes keeping both sides in step.
const char kBusyText[] = "他のステーション(プログラム)が、使用中です。[  84]\n暫らく、お待ち下さい。";

class Busy : public IocsFixture {
 protected:
  void SetUp() override {
    IocsFixture::SetUp();
    open_with({rec("A001", 1, "alpha"), rec("B002", 1, "beta")});
  }
};

TEST_F(Busy, TwoBusyCallsThenSuccessShowNothing) {
  ScriptedBoxes boxes;
  env->script = {84, 84};
  set_key("B002");
  EXPECT_EQ(call(IOCS_GET_EQUAL, 5), 0);
  EXPECT_EQ(code(), "B002");
  EXPECT_EQ(env->ops.size(), 3u);
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Busy, NoWaitReadCancelledReturnsBusyWithTheOldBuffer) {
  set_key("A001");
  ASSERT_EQ(call(IOCS_GET_EQUAL, 5), 0);
  // A leftover count of 2 shows that even a cancelled keyed read resets the cache.
  b->CachedCount[kSlot] = 2;
  // With the image zeroed, the A001 bytes expected below can only have been copied back from the
  // data buffer.
  std::memset(image, 0, 16);
  ScriptedBoxes boxes({pw::IDCANCEL});
  env->script = {84, 84, 84, 84, 84};
  set_key("B002");
  EXPECT_EQ(call(IOCS_GET_EQUAL, 205), 84);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, kBusyText);
  EXPECT_EQ(boxes.shown()[0].style & pw::MB_TYPEMASK, pw::MB_OKCANCEL);
  EXPECT_EQ(boxes.shown()[0].caption, "R7714070");
  EXPECT_EQ(image_text(), rec("A001", 1, "alpha"));
  EXPECT_EQ(b->CachedCount[kSlot], 0);
  EXPECT_TRUE(env->waits.empty());
}

TEST_F(Busy, NoWaitReadOkWaitsAndTriesAgain) {
  ScriptedBoxes boxes({pw::IDOK});
  // Seven busy replies make one full round of five, a box and a wait, then two more before the
  // eighth call succeeds.
  env->script = {84, 84, 84, 84, 84, 84, 84};
  set_key("B002");
  EXPECT_EQ(call(IOCS_GET_EQUAL, 205), 0);
  EXPECT_EQ(code(), "B002");
  EXPECT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(env->waits, (std::vector<uint16_t>{2000}));
  EXPECT_EQ(env->ops.size(), 8u);
}

TEST_F(Busy, WriteWaitsWithOkBoxesUntilFree) {
  ScriptedBoxes boxes({pw::IDOK, pw::IDOK});
  // Twelve busy replies split into 5 + 5 + 2: two full rounds give two boxes and two waits, and
  // the thirteenth call writes the record.
  env->script.assign(12, 85);
  insert(rec("C003", 1, "gamma"));
  EXPECT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].style & pw::MB_TYPEMASK, pw::MB_OK);
  EXPECT_EQ(env->waits.size(), 2u);
}

TEST_F(Busy, OpenMeetingModeErrorsRetriesAfterOk) {
  ASSERT_EQ(call(IOCS_CLOSE, 1), 0);
  ScriptedBoxes boxes({pw::IDOK});
  env->script = {88, 88, 88, 88, 88};
  EXPECT_EQ(call(IOCS_OPEN, 0, kFile, 0), 0);
  EXPECT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(env->waits, (std::vector<uint16_t>{2000}));
  EXPECT_NE(b->lpBDataBuf[kSlot], nullptr);
}

TEST_F(Busy, OpenCancelledAllocatesNothing) {
  ASSERT_EQ(call(IOCS_CLOSE, 1), 0);
  ScriptedBoxes boxes({pw::IDCANCEL});
  env->script = {85, 85, 85, 85, 85};
  EXPECT_EQ(call(IOCS_OPEN, 0, kFile, 0), 85);
  EXPECT_EQ(b->hBDataBuf[kSlot], 0u);
}

// A record held by another process for a while: a read with a wait lock
// sends the no-wait code, shows an OK box per five busy calls, waits and
// returns only when the record is free.
TEST_F(Busy, WaitLockOnARecordAnotherProcessHolds) {
  int down[2], up[2];
  ASSERT_EQ(pipe(down), 0);
  ASSERT_EQ(pipe(up), 0);
  std::string path = b->FilePath[kSlot];
  pid_t pid = fork();
  if (pid == 0) {
    // The child calls the manager directly, so it must pass the owner itself: "1234" plus its
    // terminator is the length of 5.
    uint8_t pos[128] = {}, data[64] = {'1', '2', '3', '4', 0}, key[65] = {};
    uint32_t len = 5;
    std::memcpy(key, path.c_str(), path.size() + 1);
    int ok = BTRCALL(0, pos, data, &len, key, 255, 0) == 0;
    std::memcpy(key, "A001", 4);
    // The open used a length of 5; the read needs room for the whole 16-byte record.
    len = 64;
    ok = ok && BTRCALL(205, pos, data, &len, key, 255, 0) == 0;
    char c = ok ? 'L' : 'F';
    (void)!write(up[1], &c, 1);
    (void)!read(down[0], &c, 1);  // release
    BTRCALL(1, pos, nullptr, &len, nullptr, 255, 0);
    c = 'U';
    (void)!write(up[1], &c, 1);
    // Leaving with _exit keeps the child out of the fixture's TearDown, which would delete the
    // folder the parent still uses.
    _exit(0);
  }
  char c = 0;
  // Blocks until the child reports its lock, so the first read below is sure to find the record
  // held.
  ASSERT_EQ(read(up[0], &c, 1), 1);
  ASSERT_EQ(c, 'L');
  ScriptedBoxes boxes({pw::IDOK, pw::IDOK});
  env->on_wait = [&] {
    if (env->waits.size() == 2) {  // two rounds busy, then let it go
      char r = 'R';
      ASSERT_EQ(write(down[1], &r, 1), 1);
      // Waits for the child's 'U', sent after its close, so the lock is gone before the third
      // round starts.
      ASSERT_EQ(read(up[0], &r, 1), 1);
    }
  };
  set_key("A001");
  EXPECT_EQ(call(IOCS_GET_EQUAL, 105), 0);
  EXPECT_EQ(code(), "A001");
  EXPECT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].style & pw::MB_TYPEMASK, pw::MB_OK);
  // Two rounds of five busy calls and the one that succeeds.
  EXPECT_EQ(env->ops.size(), 11u);
  for (uint16_t op : env->ops) EXPECT_EQ(op, 205);
  waitpid(pid, nullptr, 0);
}

}  // namespace
