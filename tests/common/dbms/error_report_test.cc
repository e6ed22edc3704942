// The error report of a failed operation with the name tables, the status
// rules of DBMS_UNLOCK and DBMS_SET_OWNER, and the requester stop.
#include "common/dbms/btrieve_stop.h"
#include "platform/win/messages.h"
#include "shared/record_codes.h"
#include "tests/common/dbms/dbms_fixture.h"
#include "tests/support/scripted_boxes.h"

namespace pw = platform::win;
using dbmstest::DbmsTest;
using testsupport::ScriptedBoxes;

namespace {

// Sets block->Status by hand, as a failed operation would leave it, and calls the report and
// status exports on that block without opening a connection. The report builds its text in msg
// from the Status, the function number and the file's entry in TableName, so SetUp names files 1
// and 49 and leaves file 7 blank. ShowMessage decides whether the text also goes to a box, which
// ScriptedBoxes answers. The requester-stop test swaps in scripted results and puts the earlier
// function back itself.
class ReportTest : public DbmsTest {
 protected:
  void SetUp() override {
    DbmsTest::SetUp();
    std::snprintf(block->TableName[1], kDbmsTableNameSize, "f010");
    std::snprintf(block->TableName[49], kDbmsTableNameSize, "f490");
  }
  void report(int32_t fn, int16_t file, int8_t key) { DBMS_ERROR(0, "R7714070", msg.data(), block.get(), fn, file, key); }
};

TEST_F(ReportTest, LongFormNamesTableStatusOperationAndKey) {
  // File is printed with at least two digits, Status with four and FunctionNo with three. The
  // function number is taken apart into an operation and its additions: 455 is 5 (B_GET_EQUAL)
  // plus 50 (B_GET_KEY) plus 400 (B_MULTI_NOWAIT_LOCK). Key 255 is held in an int8_t and so prints
  // as -1.
  struct Case {
    int32_t fn;
    int16_t file;
    int8_t key;
    int16_t status;
    const char* text;
  } cases[] = {
      {205, 1, 1, 84,
       "DBMS Error\nFile=[01:f010]\nStatus=[0084:B_RECORD_IN_USE]\nFunctionNo=[205:B_GET_EQUAL & "
       "B_SINGLE_NOWAIT_LOCK]\nKeyNo=1"},
      {455, 1, 2, 1005,
       "DBMS Error\nFile=[01:f010]\nStatus=[1005:B_INVALID_PRE_IMAGE_DEVICE_PARAMETER]\nFunctionNo=[455:B_GET_EQUAL & "
       "B_GET_KEY & B_MULTI_NOWAIT_LOCK]\nKeyNo=2"},
      {49, 49, static_cast<int8_t>(255), 950,
       "DBMS Error\nFile=[49:f490]\nStatus=[0950:ANOTHER ERROR]\nFunctionNo=[049:B_CLOSE_CURSOR]\nKeyNo=-1"},
      {2, 7, 0, 0, "DBMS Error\nFile=[07:]\nStatus=[0000:ANOTHER ERROR]\nFunctionNo=[002:B_INSERT]\nKeyNo=0"},
      {1150, 600, 1, 5,
       "DBMS Error\nFile=[600:]\nStatus=[0005:B_DUPLICATES_ERROR]\nFunctionNo=[1150:NON_USE & B_GET_KEY & "
       "B_SINGLE_WAIT_LOCK & B_SINGLE_NOWAIT_LOCK & B_MULTI_WAIT_LOCK & B_MULTI_NOWAIT_LOCK]\nKeyNo=1"},
  };
  ScriptedBoxes silent;  // ShowMessage 0: nothing shown, nothing ends
  for (const auto& c : cases) {
    block->Status = c.status;
    report(c.fn, c.file, c.key);
    EXPECT_EQ(message(), c.text);
    EXPECT_EQ(block->Status, c.status);
  }
  // The table name stays in PathText.
  report(205, 1, 1);
  // The loop ended on file 600, which has no name, so file 1 is reported once more before PathText
  // is compared.
  EXPECT_STREQ(block->PathText, "f010");
}

// Functions 25 and 43 get a text without the File and KeyNo lines, although file 1 has a name.
// Their box is only a warning, and the call returns after it.
TEST_F(ReportTest, ShortFormForTheStopsIsAWarning) {
  block->ShowMessage = 1;
  block->Status = 9;
  ScriptedBoxes boxes({pw::IDOK, pw::IDOK});
  report(25, 1, 1);
  EXPECT_EQ(message(), "DBMS Error\nStatus=[0009:B_END_OF_FILE]\nFunctionNo=[025:B_STOP]");
  block->Status = 1005;
  report(43, 1, 1);
  EXPECT_EQ(message(), "DBMS Error\nStatus=[1005:B_INVALID_PRE_IMAGE_DEVICE_PARAMETER]\nFunctionNo=[043:A_WBTRVSTOP]");
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].style, pw::MB_OK | pw::MB_ICONEXCLAMATION);
  EXPECT_EQ(boxes.shown()[0].caption, "R7714070");
}

TEST_F(ReportTest, LongFormWithShowMessageEndsTheProgram) {
  block->ShowMessage = 1;
  block->Status = 84;
  // With ShowMessage 1 the long form does not come back to its caller, so it has to run in a child
  // process.
  EXPECT_EXIT(
      {
        ScriptedBoxes boxes({pw::IDRETRY, pw::IDCANCEL});
        report(205, 1, 1);
      },
      ::testing::ExitedWithCode(1), "");
}

TEST_F(ReportTest, SetOwnerReportsOnlyANonZeroStatus) {
  ScriptedBoxes silent;
  block->Status = 0;
  EXPECT_EQ(DBMS_SET_OWNER(0, "c", msg.data(), block.get(), 29, 1, 1), 0);
  EXPECT_EQ(message(), "");
  block->Status = 4;
  EXPECT_EQ(DBMS_CLEAR_OWNER(0, "c", msg.data(), block.get(), 30, 1, 1), 4);
  // Searching with rfind from position 0 tests the start of the text only.
  EXPECT_EQ(message().rfind("DBMS Error\nFile=[01:f010]\nStatus=[0004:B_KEY_NOT_FOUND]\nFunctionNo=[030:", 0), 0u);
}

TEST_F(ReportTest, UnlockWaitsABoundedNumberOfTimesOnABusyStatus) {
  block->ShowMessage = 1;
  block->Status = 0;
  EXPECT_EQ(DBMS_UNLOCK(0, "c", msg.data(), block.get(), 27, 1, 1), 0);
  EXPECT_TRUE(env->waits.empty());

  // A status that stays busy: five reads in all, each with its message and
  // a wait of two seconds.
  block->Status = 84;
  ScriptedBoxes boxes(std::deque<int>(8, pw::IDOK));  // answers to spare: a sixth box is counted, not fatal
  EXPECT_EQ(DBMS_UNLOCK(0, "c", msg.data(), block.get(), 27, 1, 1), 84);
  EXPECT_EQ(boxes.shown().size(), 5u);
  // The status is padded with blanks to four places, so 84 shows as two blanks and 84.
  EXPECT_EQ(boxes.shown()[0].text, "他のステーション(プログラム)が、使用中です。[  84]\n暫らく、お待ち下さい。");
  // The fifth read is followed by a wait as well. FakeEnv only records the waits, which would
  // otherwise take ten seconds.
  EXPECT_EQ(env->waits, (std::vector<uint32_t>{2000, 2000, 2000, 2000, 2000}));
}

// Only a busy status is worth waiting for; status 2 is reported at once, and with ShowMessage 0
// the text still reaches msg.
TEST_F(ReportTest, UnlockReportsOtherStatusesOnce) {
  block->Status = 2;
  ScriptedBoxes silent;
  EXPECT_EQ(DBMS_UNLOCK(0, "c", msg.data(), block.get(), 27, 1, 1), 2);
  EXPECT_EQ(message().rfind("DBMS Error\nFile=[01:f010]\nStatus=[0002:B_IO_ERROR]", 0), 0u);
  EXPECT_TRUE(env->waits.empty());
}

TEST_F(ReportTest, StatusOnlyFunctionsReturnStatusUnchanged) {
  block->Status = 9;
  using Fn = int32_t (*)(HWND, const char*, char*, DbmsBlock*, int32_t, int16_t, int8_t);
  // All of these get the same function number 6, which fits none of them in particular: the result
  // comes from Status alone.
  for (Fn fn : {DBMS_STOP, DBMS_GET_NEXT, DBMS_GET_PREVIOUS, DBMS_GET_FIRST, DBMS_GET_LAST, DBMS_GET_POSITION,
                DBMS_STEP_NEXT_EXTENDED, DBMS_GET_DIRECT})
    EXPECT_EQ(fn(0, "c", msg.data(), block.get(), 6, 1, 1), 9);
  EXPECT_EQ(block->Status, 9);
}

// The requester's stop through the replaceable seam.
std::deque<int> g_stops;
// Takes one queued result per call, so a test must queue at least as many results as the stop will
// be called.
int scripted_stop() {
  int s = g_stops.front();
  g_stops.pop_front();
  return s;
}

TEST_F(ReportTest, RequesterStopRetriesAfterANetworkCheck) {
  dbms::BtrieveStop previous = dbms::set_btrieve_stop(scripted_stop);
  block->NetCheckDrive = 'F';
  std::snprintf(block->PathText, sizeof block->PathText, "\\\\srv\\share\\DATA\\");
  // The first stop gives 2, which leads to the check of \\srv; the second gives 0, and that is
  // what the caller gets.
  g_stops = {2, 0};
  EXPECT_EQ(DBMS_WBTRVSTOP(0, "c", msg.data(), block.get(), 43, 1, 1), 0);
  EXPECT_EQ(env->probed, (std::vector<std::string>{"\\\\srv"}));

  // No network path: stop again without the check; a failure gets the
  // short report.
  env->probed.clear();
  std::snprintf(block->PathText, sizeof block->PathText, "C:\\DATA\\");
  g_stops = {2, 20};
  block->ShowMessage = 1;
  ScriptedBoxes boxes({pw::IDOK});
  EXPECT_EQ(DBMS_WBTRVSTOP(0, "c", msg.data(), block.get(), 43, 1, 1), 20);
  EXPECT_TRUE(env->probed.empty());
  EXPECT_EQ(message(), "DBMS Error\nStatus=[0020:B_RECORD_MANAGER_INACTIVE]\nFunctionNo=[043:A_WBTRVSTOP]");
  // The fixture's TearDown does not undo this replacement, so later tests would otherwise still
  // call scripted_stop.
  dbms::set_btrieve_stop(previous);
}

}  // namespace
