// The layer's error reports: the full one ends the program with the file,
// status, operation and key; the short one for the stops shows an OK box.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/common/iocs/iocs_fixture.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/unanswered.h"

namespace {

using namespace iocstest;
using testsupport::ScriptedBoxes;

// Checks what the layer puts in its error boxes and whether the program goes on afterwards.
// Reports that end the program run inside EXPECT_EXIT, where with_echo prints the box to stderr
// for the pattern to match and answers Cancel. Reports that return are read from ScriptedBoxes and
// msg in the test's own process. Changes made inside an EXPECT_EXIT body stay in its child, so a
// test can go on to further cases with its block as it was.
class Report : public IocsFixture {};

TEST_F(Report, FullReportOfALockedRead) {
  // The operation code is split into its parts for the report: 455 is 5 (get equal) + 50 (get key)
  // + 400 (multiple no-wait lock).
  b->Status = 84;
  EXPECT_EXIT(with_echo([&] { IOCS_ERROR(0, "R7714070", msg, b.get(), 455, 3, 1); }), ::testing::ExitedWithCode(1),
              "BOX<IOCS Error\nFile=\\[03:/tmp/iocstest-[^]]*/F030.DBX\\]\nStatus=\\[0084:B_RECORD_IN_USE\\]\n"
              "FunctionNo=\\[455:B_GET_EQUAL & B_GET_KEY & B_MULTI_NOWAIT_LOCK\\]\nKeyNo=1>");
}

TEST_F(Report, NegativeStatusAndKeyKeepTheirSign) {
  b->Status = -1;
  // File 600 has no path to show, so the name after the colon is empty; the status is padded to
  // -001 while the key number is printed plain.
  EXPECT_EXIT(with_echo([&] { IOCS_ERROR(0, "c", msg, b.get(), 5, 600, -2); }), ::testing::ExitedWithCode(1),
              "File=\\[600:\\]\nStatus=\\[-001:ANOTHER ERROR\\]\nFunctionNo=\\[005:B_GET_EQUAL\\]\nKeyNo=-2>");
}

TEST_F(Report, ShortReportForTheStops) {
  // A marker in PathText shows that the short report leaves the field alone.
  std::strcpy(b->PathText, "kept");
  struct {
    int32_t fn;
    int16_t status;
    const char* text;
  } cases[] = {
      {25, 20, "IOCS Error\nStatus=[0020:B_RECORD_MANAGER_INACTIVE]\nFunctionNo=[025:B_STOP]"},
      {43, 1016, "IOCS Error\nStatus=[1016:B_ALREADY_INITIALIZED]\nFunctionNo=[043:A_WBTRVSTOP]"},
      {25, 2003, "IOCS Error\nStatus=[2003:B_NO_LOCAL_ACCESS_ALLOWED]\nFunctionNo=[025:B_STOP]"},
      {25, 151, "IOCS Error\nStatus=[0151:B_NESTING_DEPTH_ERROR]\nFunctionNo=[025:B_STOP]"},
  };
  for (const auto& c : cases) {
    // A new set of boxes for each pass makes the count of one below apply to this case alone.
    ScriptedBoxes boxes({platform::win::IDOK});
    b->Status = c.status;
    IOCS_ERROR(0, "R7714070", msg, b.get(), c.fn, 0, 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, c.text);
    EXPECT_EQ(boxes.shown()[0].style & platform::win::MB_TYPEMASK, platform::win::MB_OK);
    EXPECT_STREQ(msg, c.text);
  }
  EXPECT_STREQ(b->PathText, "kept");
}

TEST_F(Report, StatusesWithoutANameOfTheirOwn) {
  // These fall outside or between the named values: 151, 1016 and 2003 have names in the test
  // above, while 153, 1022 and 2008 do not.
  for (int16_t s : {0, 153, 900, 1000, 1022, 2000, 2008, -1}) {
    ScriptedBoxes boxes({platform::win::IDOK});
    b->Status = s;
    IOCS_ERROR(0, "c", msg, b.get(), 25, 0, 0);
    EXPECT_NE(std::string(msg).find(":ANOTHER ERROR]"), std::string::npos) << s;
  }
}

TEST_F(Report, FailedStopOfTheClientShowsTheShortReportAndReturns) {
  class StopFails : public ScriptedEnv {
   public:
    // Replaces just the client's stop, so status 20 arises without the manager being involved.
    int16_t btr_stop() override { return 20; }
  };
  auto e = std::make_shared<StopFails>();
  iocs::set_env(e);
  ScriptedBoxes boxes({platform::win::IDOK});
  EXPECT_EQ(IOCS_WBTRVSTOP(0, "c", msg, b.get(), 43, 0, 0), 20);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "IOCS Error\nStatus=[0020:B_RECORD_MANAGER_INACTIVE]\nFunctionNo=[043:A_WBTRVSTOP]");
  // TearDown works on the fixture's own environment when it terminates the layer, so that one must
  // be put back first.
  iocs::set_env(env);
}

TEST_F(Report, UnexpectedStatusOfARecordFunctionEndsTheProgram) {
  create_file();
  ASSERT_EQ(call(IOCS_OPEN, 0, kFile, 0), 0);
  insert(rec("A001", 1, "a"));
  // Same code as the stored record: key 1 allows no duplicates, so the insert in the child must
  // give status 5.
  std::memcpy(image, rec("A001", 1, "again").data(), 16);
  // The death test's child is a forked process: it opens the file itself.
  EXPECT_EXIT(with_echo([&] {
                call(IOCS_OPEN, 0, kFile, 0);
                call(IOCS_INSERT, 2);
              }),
              ::testing::ExitedWithCode(1),
              "Status=\\[0005:B_DUPLICATES_ERROR\\]\nFunctionNo=\\[002:B_INSERT\\]");
}

// A damaged keyed file is fatal at its opening; with nobody to answer the
// box the program ends with its failure code after one report.
TEST_F(Report, DamagedKeyedFileEndsWithNobodyToAnswer) {
  create_file();
  {
    // create_file has closed the file, so its contents can be replaced on disk before the open
    // under test.
    std::ofstream damaged(folder + "/F030.DBX", std::ios::binary | std::ios::trunc);
    damaged << std::string(4096, '\x5a');
  }
  testsupport::Unanswered run = testsupport::run_unanswered([&] { call(IOCS_OPEN, 0, kFile, 0); });
  EXPECT_EQ(run.exit_code, 1) << run.head;
  // Bounds the output, so a report repeated in a loop would fail here.
  EXPECT_LT(run.bytes, 4096u) << run.head;
  EXPECT_NE(run.head.find("IOCS Error"), std::string::npos) << run.head;
}

TEST_F(Report, CallsThatDoNotFitTheBlockAreReportedNotMade) {
  create_file();
  ASSERT_EQ(call(IOCS_OPEN, 0, kFile, 0), 0);
  EXPECT_EXIT(with_echo([&] { call(IOCS_GET_EQUAL, 5, kFile, 11); }), ::testing::ExitedWithCode(1),
              "Status=\\[0006:B_INVALID_KEY_NUMBER\\]");
  // Each case spoils one value; the length goes back to 4 afterwards so that the insert below
  // meets only the record length problem.
  b->KeyLength[kSlot][0] = 80;
  EXPECT_EXIT(with_echo([&] { call(IOCS_GET_EQUAL, 5); }), ::testing::ExitedWithCode(1),
              "Status=\\[0021:B_KEY_BUFFER_ERROR\\]");
  b->KeyLength[kSlot][0] = 4;
  int16_t too_long = 3000;
  // The record length is the first word of the file's spec, so 3000 here makes the insert's record
  // too long.
  std::memcpy(b->FileSpec[kSlot], &too_long, 2);
  EXPECT_EXIT(with_echo([&] { call(IOCS_INSERT, 2); }), ::testing::ExitedWithCode(1),
              "Status=\\[0022:B_DATA_BUFFER_ERROR\\]");
  // File numbers start at 1, so 0 has no slot and the report shows no path.
  EXPECT_EXIT(with_echo([&] { call(IOCS_CLOSE, 1, 0); }), ::testing::ExitedWithCode(1), "File=\\[00:\\]");
}

}  // namespace
