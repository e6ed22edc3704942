// Replaying pass-through spool files and the page brackets.
#include "common/print/spool_replay.h"

#include "common/print/mode_aware_calls.h"
#include "tests/common/print/print_fixture.h"

namespace printtest {
namespace {

struct ReplayCase {
  const char* name;
  std::string file;  // bytes of the spool file
  BOOL result;
  std::vector<std::string> sent;
  bool message;
};

class ReplayTest : public PrintTest, public ::testing::WithParamInterface<ReplayCase> {};

TEST_P(ReplayTest, EdgeRules) {
  const ReplayCase& c = GetParam();
  std::ofstream(m_drives.folder('C') / "PM4070.00001", std::ios::binary) << c.file;
  if (c.message) boxes.script().push(platform::win::IDOK);
  EXPECT_EQ(PlayPMetaFile(recorder(), "C:\\PM4070.00001"), c.result);
  EXPECT_EQ(records, c.sent);
  ASSERT_EQ(boxes.shown().size(), c.message ? 1u : 0u);
  if (c.message) {
    EXPECT_EQ(boxes.shown()[0].text, "PlayPMeta()");
    EXPECT_EQ(boxes.shown()[0].caption, "Fault _lread()");
  }
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Files, ReplayTest,
    ::testing::Values(ReplayCase{"Empty", "", TRUE, {}, false},
                      ReplayCase{"ZeroCountEnds", "\x02\x00\x1B\x40\x00\x00\x05\x00junk"s, TRUE, {"1B 40"}, false},
                      ReplayCase{"EndAfterACount", "\x01\x00\x41\x03\x00"s, TRUE, {"41"}, false},
                      ReplayCase{"EndInsideData", "\x01\x00\x41\x03\x00\x42"s, FALSE, {"41"}, true},
                      ReplayCase{"OneStrayByte", "\x01\x00\x41\x03"s, FALSE, {"41"}, true},
                      ReplayCase{"RecordBeyondTheBuffer", "\x01\x40\x41"s, FALSE, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintTest, ASpooledPageReplaysAsTheDirectOne) {
  auto page = [&] {
    PasThrCon(&pc, &pc.CodeInit.count);
    PasThrCon(&pc, &pc.Codes.CodeCharMode3.count);
    char text[] = "A漢①";
    PasThrStr(&pc, text);
    PasThrOCR_BFontStr(&pc, "12");
    PasThrCon(&pc, &pc.Codes.CodeFormFeed.count);
  };
  use_type(2);
  recorder();
  page();
  std::vector<std::string> direct = records;
  records.clear();
  use_type(2);
  spool();
  page();
  std::ofstream(m_drives.folder('C') / "PM4070.00001", std::ios::binary) << spool_bytes();
  EXPECT_TRUE(PlayPMetaFile(recorder(), "C:\\PM4070.00001"));
  EXPECT_EQ(records, direct);
  EXPECT_GT(direct.size(), 10u);
}

TEST_F(PrintTest, AMissingFileShowsTheMessage) {
  boxes.script().push(platform::win::IDOK);
  EXPECT_FALSE(PlayPMetaFile(recorder(), "C:\\NONE.00001"));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "Fault _lread()");
}

TEST_F(PrintTest, ARefusedEscapeEndsTheReplayWithoutAMessage) {
  std::ofstream(m_drives.folder('C') / "P.1", std::ios::binary) << std::string("\x01\x00\x41\x01\x00\x42", 6);
  EXPECT_FALSE(PlayPMetaFile(recorder(false), "C:\\P.1"));
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(PrintTest, ALongestRecordReplaysWhole) {
  std::string data(16384, 'x');
  std::ofstream(m_drives.folder('C') / "P.2", std::ios::binary) << std::string("\x00\x40", 2) << data;
  EXPECT_TRUE(PlayPMetaFile(recorder(), "C:\\P.2"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].size(), 16384u * 3 - 1);  // "78 78 ..."
}

TEST_F(PrintTest, EndPageFollowsModeAndPrinterType) {
  struct Case {
    int mode, type;
    bool ends;
  };
  for (Case c : {Case{3, 3, true}, Case{4, 3, true}, Case{1, 1, true}, Case{2, 2, true}, Case{2, 4, true},
                 Case{2, 3, false}, Case{1, 0, false}, Case{1, 5, false}, Case{0, 1, false}, Case{5, 1, false}}) {
    HDC dc = recorder();
    pc.PrintMode = static_cast<uint8_t>(c.mode);
    pc.PrinterType = static_cast<uint8_t>(c.type);
    EXPECT_GT(YorbEndPage(&pc), 0);
    // A page ended can be ended no more.
    EXPECT_EQ(gdi::end_page(dc) > 0, !c.ends) << c.mode << "/" << c.type;
  }
}

TEST_F(PrintTest, StartPageStartsInEveryMode) {
  HDC dc = recorder();
  gdi::end_page(dc);
  pc.PrintMode = 1;
  EXPECT_GT(YorbStartPage(&pc), 0);
  EXPECT_EQ(gdi::printer_page_count(dc), 2);
  EXPECT_LE(YorbStartPage(&pc), 0);  // already in a page
}

}  // namespace
}  // namespace printtest
