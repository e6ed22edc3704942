// Replaying pass-through spool files and the page brackets.
#include "common/print/spool_replay.h"

#include <poll.h>
#include <sys/stat.h>

#include <thread>

#include "common/print/mode_aware_calls.h"
#include "common/print/pass_through.h"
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

// Failure output names the case.
void PrintTo(const ReplayCase& c, std::ostream* os) { *os << c.name; }

class ReplayTest : public PrintTest, public ::testing::WithParamInterface<ReplayCase> {};

TEST_P(ReplayTest, EdgeRules) {
  const ReplayCase& c = GetParam();
  std::ofstream(m_drives.folder('C') / "PM4070.00001", std::ios::binary) << c.file;
  // An answer in reserve: a box that should not come fails this case
  // below instead of ending the test program.
  boxes.script().push(platform::win::IDOK);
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
                      ReplayCase{"ZeroCountIsSkipped", "\x02\x00\x1B\x40\x00\x00\x01\x00\x41"s, TRUE, {"1B 40", "41"}, false},
                      ReplayCase{"EndAfterACount", "\x01\x00\x41\x03\x00"s, TRUE, {"41"}, false},
                      ReplayCase{"EndInsideData", "\x01\x00\x41\x03\x00\x42"s, FALSE, {"41"}, true},
                      ReplayCase{"OneStrayByte", "\x01\x00\x41\x03"s, FALSE, {"41"}, true},
                      ReplayCase{"RecordBeyondTheBuffer", "\x01\x40\x41"s, FALSE, {}, true},
                      // A page end (count FFFF) and the record of its eject.
                      ReplayCase{"PageEndSendsItsEject", "\x01\x00\x41\xFF\xFF\x01\x00\x0C\x01\x00\x42"s, TRUE,
                                 {"41", "0C", "42"}, false},
                      ReplayCase{"PageEndWithoutAnEject", "\xFF\xFF\x00\x00\x01\x00\x41"s, TRUE, {"41"}, false},
                      ReplayCase{"PageEndCutBeforeItsEject", "\x01\x00\x41\xFF\xFF"s, FALSE, {"41"}, true},
                      ReplayCase{"PageEndCutInItsEject", "\xFF\xFF\x01\x00"s, FALSE, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The widths of the printer table's slots after the character mode, in
// their order: every slot of a page, empty ones included.
constexpr int kSlotWidths[] = {2, 3, 3, 3, 21, 21, 21, 21, 7, 7, 7, 7, 7, 7, 7, 7, 5, 5, 2, 7, 7, 7, 7, 4, 4, 7, 7, 9, 7};

// A page of everything: the reset, every slot of the table (empty ones
// included), then text in each character mode (a letter, a kanji, a
// circled number, an exchanged kanji, a missing symbol) with OCR-B
// digits, and a form feed.
void whole_page(PrintContext& pc) {
  PasThrCon(&pc, &pc.CodeInit.count);
  const BYTE* slot = &pc.Codes.CodeFormFeed.count;
  for (int width : kSlotWidths) {
    PasThrCon(&pc, slot);
    slot += width;
  }
  const ControlString<21>* modes[] = {&pc.Codes.CodeCharMode1, &pc.Codes.CodeCharMode2, &pc.Codes.CodeCharMode3,
                                      &pc.Codes.CodeCharMode4};
  for (const auto* mode : modes) {
    PasThrCon(&pc, &mode->count);
    char text[] = "A漢①鯵㎜ b";
    PasThrStr(&pc, text);
    PasThrOCR_BFontStr(&pc, "12-3");
  }
  PasThrCon(&pc, &pc.Codes.CodeFormFeed.count);
}

class ReplayByTypeTest : public PrintTest, public ::testing::WithParamInterface<int> {};

TEST_P(ReplayByTypeTest, ASpooledPageReplaysAsTheDirectOne) {
  // A message would be a failure of this case, not the end of the run.
  for (int i = 0; i < 8; ++i) boxes.script().push(platform::win::IDOK);
  use_type(GetParam());
  HDC dc = recorder();
  whole_page(pc);
  const std::string direct = gdi::printer_raw_bytes(dc);
  use_type(GetParam());
  spool();
  whole_page(pc);
  std::ofstream(m_drives.folder('C') / "PM4070.00001", std::ios::binary) << spool_bytes();
  dc = recorder();
  EXPECT_TRUE(PlayPMetaFile(dc, "C:\\PM4070.00001"));
  EXPECT_EQ(hex(gdi::printer_raw_bytes(dc)), hex(direct));
  EXPECT_GT(direct.size(), 200u);
  EXPECT_TRUE(boxes.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryPrinterType, ReplayByTypeTest, ::testing::Values(1, 2, 3, 4));

TEST_F(PrintTest, AnEmptyStringSpoolsNoRecord) {
  use_type(2);
  spool();
  PasThrCon(&pc, &pc.Codes.CodeAux4.count);  // empty on this type
  EXPECT_EQ(spool_bytes(), "");
}

TEST_F(PrintTest, AMissingFileShowsTheMessage) {
  boxes.script().push(platform::win::IDOK);
  EXPECT_FALSE(PlayPMetaFile(recorder(), "C:\\NONE.00001"));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "Fault _lread()");
}

// A FIFO is no spool file: refused at once, never waited on.
TEST_F(PrintTest, AFifoIsRefusedNotWaitedOn) {
  std::filesystem::path fifo = m_drives.folder('C') / "PM4070.00009";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  boxes.script().push(platform::win::IDOK);
  HDC dc = recorder();
  int done[2];
  ASSERT_EQ(::pipe(done), 0);
  BOOL result = TRUE;
  std::thread replay([&] {
    result = PlayPMetaFile(dc, "C:\\PM4070.00009");
    ::close(done[1]);
  });
  pollfd end{done[0], POLLIN, 0};
  if (::poll(&end, 1, 30000) != 1) {
    // Let the blocked replay go, so that the test ends with its failure.
    ::close(::open(fifo.c_str(), O_WRONLY));
    ADD_FAILURE() << "the replay waited on the FIFO";
  }
  replay.join();
  ::close(done[0]);
  EXPECT_FALSE(result);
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

// The page end by mode and printer type. Directly (mode 1) the printer
// ejects every page it ends, whatever the page's last bytes. In mode 2 a
// page is spooled with its page end and eject, and nothing reaches the
// printer; its replay and the page end after it give the printer what
// printing the page directly does. An older spool file (no page ends in
// it) is given an eject after its replay when it left its page open.
TEST_F(PrintTest, EndPageFollowsModeAndPrinterType) {
  enum Source { Sent, Spooled, OlderFile };
  struct Case {
    int mode, type;
    Source source;  // how the page got its bytes
    std::string bytes;
    bool ends, ejects;
  };
  using namespace std::string_literals;
  const std::string aux5 = "\x1B\x7E\x0E\x00\x01\x0C"s;  // type 1's fifth auxiliary string
  for (const Case& c :
       {Case{3, 3, Sent, "", true, false}, Case{4, 1, Sent, "", true, false}, Case{1, 1, Sent, "", true, true},
        Case{1, 2, Sent, "", true, true}, Case{1, 4, Sent, "", true, true}, Case{1, 1, Sent, "A\f", true, true},
        Case{1, 4, Sent, "\f", true, true}, Case{1, 1, Sent, aux5, true, true},
        Case{2, 2, Spooled, "", true, true}, Case{2, 4, Spooled, "", true, true}, Case{2, 1, Spooled, "", true, true},
        Case{2, 1, Spooled, "A", true, true}, Case{2, 2, Spooled, "A\r\n", true, true},
        Case{2, 4, Spooled, "A", true, true}, Case{2, 1, Spooled, "A\f", true, true},
        Case{2, 4, Spooled, "\f", true, true}, Case{2, 1, Spooled, aux5, true, true},
        Case{2, 3, Spooled, "A", false, false}, Case{2, 2, OlderFile, "", true, false},
        Case{2, 1, OlderFile, "A", true, true}, Case{2, 2, OlderFile, "A\r\n", true, true},
        Case{2, 1, OlderFile, "A\f", true, false}, Case{2, 4, OlderFile, "\f", true, false},
        Case{2, 3, OlderFile, "A", false, false}, Case{1, 3, Sent, "", false, false}, Case{1, 0, Sent, "", false, false},
        Case{1, 5, Sent, "", false, false}, Case{0, 1, Sent, "", false, false}, Case{5, 1, Sent, "", false, false}}) {
    SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.type) + " source " + std::to_string(c.source) +
                 " bytes \"" + hex(c.bytes) + "\"");
    use_type(c.type);
    HDC dc = recorder();
    records.clear();
    if (c.source == Sent) {
      if (!c.bytes.empty()) yorb::print::pass_through(dc, c.bytes);
      pc.PrintMode = static_cast<uint8_t>(c.mode);
    } else {
      std::string file = c.bytes.empty() ? "" : yorb::print::make_record(c.bytes);
      if (c.source == Spooled) {
        // The program spools the page and ends it.
        spool();
        if (!c.bytes.empty()) yorb::print::send_by_mode(pc, c.bytes);
        EXPECT_GT(YorbEndPage(&pc), 0);
        EXPECT_TRUE(records.empty()) << "spooling sent the printer something";
        file = spool_bytes();
      }
      std::ofstream(m_drives.folder('C') / "PM4070.00001", std::ios::binary) << file;
      dc = recorder();
      pc.PrintMode = 2;
      EXPECT_TRUE(PlayPMetaFile(dc, "C:\\PM4070.00001"));
    }
    EXPECT_GT(YorbEndPage(&pc), 0);
    // A page ended can be ended no more.
    EXPECT_EQ(gdi::end_page(dc) > 0, !c.ends);
    std::vector<std::string> want;
    if (!c.bytes.empty()) want.push_back(hex(c.bytes));
    if (c.ejects) want.push_back("0C");
    EXPECT_EQ(records, want);
  }
}

// A page end the spool file cannot take (the file-size limit) fails the
// page end and leaves the page open, and the file as it was.
TEST_F(PrintTest, APageEndTheSpoolCannotTakeLeavesThePageOpen) {
  use_type(1);
  HDC dc = recorder();
  spool();
  for (int i = 0; i < 12; ++i) PasThrChr(&pc, 0x41);  // 36 bytes
  EXPECT_EXIT(
      {
        // Files may grow to 40 bytes only (the death test's capture of
        // stderr too): the page end and its eject do not fit.
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = 40;
        signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limit);
        int ended = YorbEndPage(&pc);
        bool open = gdi::end_page(dc) > 0;
        std::fprintf(stderr, "end %d open %d\n", ended, open);
        std::_Exit(ended <= 0 && open ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "end -?[0-9]+ open 1");
  EXPECT_EQ(spool_bytes().size(), 36u);
  EXPECT_TRUE(records.empty());
}

// An eject the printer refuses, with any answer that is not above 0 (0
// included), fails the page end and leaves the page open; one it takes
// ends the page.
TEST_F(PrintTest, AnEjectThePrinterRefusesFailsThePageEnd) {
  for (int answer : {0, -1, 1}) {
    SCOPED_TRACE(answer);
    use_type(1);
    gdi::PrinterSetup setup;
    setup.device = "Refusing";
    setup.raw_sink = [answer](const std::string&) { return answer; };
    HDC dc = gdi::create_printer_dc(setup);
    gdi::start_doc(dc, "eject");
    gdi::start_page(dc);
    pc.cDC1.hDC = pc.cDC1.hAttribDC = dc;
    pc.PrintMode = 1;
    int result = YorbEndPage(&pc);
    if (answer > 0) {
      EXPECT_GT(result, 0);
      EXPECT_LT(gdi::end_page(dc), 1) << "the page was not ended";
    } else {
      EXPECT_LE(result, 0);
      EXPECT_GT(gdi::end_page(dc), 0) << "the page was ended without its eject";
    }
    gdi::delete_dc(dc);
    pc.cDC1.hDC = pc.cDC1.hAttribDC = 0;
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
