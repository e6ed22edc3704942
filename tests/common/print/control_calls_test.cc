// Control strings through the three families, character-mode tracking and
// the mode dispatch of control strings and single bytes.
#include "common/print/mode_aware_calls.h"
#include "common/print/multi_calls.h"
#include "common/print/pass_through_calls.h"
#include "common/print/printer_file_calls.h"
#include "tests/common/print/print_fixture.h"

namespace printtest {
namespace {

// One row gives a printer type and the slot sent, then the state the context must hold afterwards.
struct TrackCase {
  int type;
  int slot;  // 1-4
  int char_mode, kanji_sw;
  const char* kanji_code;  // hex of KanjiCode's two bytes after the call
};

// Failure output names the case.
void PrintTo(const TrackCase& c, std::ostream* os) { *os << "type " << c.type << ", slot " << c.slot; }

class TrackingTest : public PrintTest, public ::testing::WithParamInterface<TrackCase> {};

// Returns the address inside the context itself, since tracking goes by address and not by
// content. m must be 1 to 4, as it indexes the array unchecked.
const uint8_t* mode_slot(PrintContext& pc, int m) {
  const uint8_t* slots[] = {&pc.Codes.CodeCharMode1.count, &pc.Codes.CodeCharMode2.count, &pc.Codes.CodeCharMode3.count,
                            &pc.Codes.CodeCharMode4.count};
  return slots[m - 1];
}

TEST_P(TrackingTest, CharacterModeSlotsSetTheModeInEveryOutputMode) {
  const TrackCase& c = GetParam();
  use_type(c.type);
  // A marker value: types 1 and 2 must leave it alone, while type 4 replaces it for every slot,
  // with zeros for slot 3.
  pc.KanjiCode = {2, {0x77, 0x77}};
  pc.PrintMode = 3;  // sends nothing, tracks all the same
  PasThrCon(&pc, mode_slot(pc, c.slot));
  EXPECT_EQ(pc.CharMode, c.char_mode);
  EXPECT_EQ(pc.KanjiSw, c.kanji_sw);
  EXPECT_EQ(hex(std::string_view(reinterpret_cast<char*>(pc.KanjiCode.bytes), 2)), c.kanji_code);
}

// Only slots 3 and 4 of type 2 turn KanjiSw on. KanjiCode is not a copy of the string sent: slot 4
// of type 4 sends 1C 44 but leaves 1B 51.
INSTANTIATE_TEST_SUITE_P(Types, TrackingTest,
                         ::testing::Values(TrackCase{1, 1, 1, 0, "77 77"}, TrackCase{1, 3, 3, 0, "77 77"},
                                           TrackCase{2, 2, 2, 0, "77 77"}, TrackCase{2, 3, 3, 1, "77 77"},
                                           TrackCase{2, 4, 4, 1, "77 77"}, TrackCase{4, 1, 1, 0, "1B 4E"},
                                           TrackCase{4, 2, 2, 0, "1B 45"}, TrackCase{4, 3, 3, 0, "00 00"},
                                           TrackCase{4, 4, 4, 0, "1B 51"}),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores here and
                           // needs each name once; type and slot together are unique.
                           return "Type" + std::to_string(info.param.type) + "Slot" + std::to_string(info.param.slot);
                         });

TEST_F(PrintTest, AnEqualStringOutsideTheSlotChangesNothing) {
  use_type(2);
  pc.PrintMode = 3;
  // The same bytes at another address. Callers have to pass the slot in pc.Codes, because a copy
  // is sent without any change of mode.
  auto copy = pc.Codes.CodeCharMode3;
  PasThrCon(&pc, &copy.count);
  EXPECT_EQ(pc.CharMode, 0);
  EXPECT_EQ(pc.KanjiSw, 0);
}

TEST_F(PrintTest, ModeOneSendsEachControlStringAsOneRecord) {
  use_type(1);
  recorder();
  PasThrCon(&pc, &pc.CodeInit.count);
  PasThrChr(&pc, 0x41);
  MultiCon(&pc, &pc.Codes.CodeNewLine.count);
  MultiChr(&pc, 0x0C);
  EXPECT_EQ(records, (std::vector<std::string>{"1B 7E 01 00 00", "41", "0D 0A", "0C"}));
}

TEST_F(PrintTest, ModeTwoAppendsWholeRecords) {
  use_type(1);
  spool();
  PasThrCon(&pc, &pc.CodeInit.count);  // five bytes: seven in the file
  EXPECT_EQ(spool_bytes().size(), 7u);
  PasThrChr(&pc, 0x41);
  // Each record is a two-byte length, low byte first, and then its bytes: 05 00 before the five of
  // CodeInit, 01 00 before the single 41.
  EXPECT_EQ(hex(spool_bytes()), "05 00 1B 7E 01 00 00 01 00 41");
}

TEST_F(PrintTest, PassThroughControlKeepsTheContextWhenTheEscapeFails) {
  use_type(4);
  pc.CharMode = 1;
  // This recorder makes the escape fail. The mode may change only after a successful send, or the
  // context would claim a mode the printer never entered.
  HDC dc = recorder(false);
  PassThroughControl(dc, &pc.Codes.CodeCharMode4.count, &pc);
  EXPECT_EQ(pc.CharMode, 1);
  EXPECT_EQ(pc.KanjiCode.count, 0);
  // A printer DC instead of the recorder, so that the bytes which reached the printer can be read
  // back.
  HDC ok_dc = gdi::create_printer_dc({});
  gdi::start_doc(ok_dc, "t");
  PassThroughControl(ok_dc, &pc.Codes.CodeCharMode4.count, &pc);
  EXPECT_EQ(pc.CharMode, 4);
  EXPECT_EQ(hex(gdi::printer_raw_bytes(ok_dc)), "1C 44");
  gdi::delete_dc(ok_dc);
}

TEST_F(PrintTest, PrinterControlOfAnEmptySlotWritesNothingButTracks) {
  use_type(4);
  // A count of zero means nothing to send, which is no failure, so the character mode still
  // changes.
  pc.Codes.CodeCharMode3.count = 0;
  HFILE f = PrinterOpen("C:\\PORT.PRN");
  ASSERT_NE(f, HFILE_ERROR);
  PrinterControl(f, &pc.Codes.CodeCharMode3.count, &pc);
  PrinterControl(f, &pc.CodeInit.count, &pc);
  PrinterPutC(f, 0x0C);
  PrinterFlush(f);
  PrinterClose(f);
  EXPECT_EQ(pc.CharMode, 3);
  std::ifstream in(m_drives.folder('C') / "PORT.PRN", std::ios::binary);
  // The port file has no lengths between the records, unlike the spool. It begins with CodeInit's
  // 1B 63 31, which shows that the empty slot left no byte.
  EXPECT_EQ(hex(std::string(std::istreambuf_iterator<char>(in), {})), "1B 63 31 0C");
}

TEST_F(PrintTest, NewLineResetsTheColumnOnlyInModesTwoToFour) {
  use_type(1);
  struct Case {
    int mode;
    bool slot_new_line;
    int col_after;
  };
  // Modes 0 and 1 leave the column at 9 even for the new-line slot, and CodeReturn leaves it there
  // in mode 3.
  for (Case c :
       {Case{1, true, 9}, Case{2, true, 0}, Case{3, true, 0}, Case{4, true, 0}, Case{3, false, 9}, Case{0, true, 9}}) {
    recorder();
    if (c.mode == 2) spool();
    // Set after the two helpers, so that the mode of the row holds whatever they do to the
    // context.
    pc.PrintMode = static_cast<uint8_t>(c.mode);
    pc.CurrentCol = 9;
    MultiCon(&pc, c.slot_new_line ? &pc.Codes.CodeNewLine.count : &pc.Codes.CodeReturn.count);
    EXPECT_EQ(pc.CurrentCol, c.col_after) << "mode " << c.mode;
  }
}

TEST_F(PrintTest, ModeZeroSendsNothing) {
  use_type(1);
  recorder();
  pc.PrintMode = 0;
  char text[] = "AB";
  PasThrCon(&pc, &pc.CodeInit.count);
  PasThrChr(&pc, 0x41);
  PasThrStr(&pc, text);
  MultiStr(&pc, text);
  EXPECT_TRUE(records.empty());
  // MultiStr counts no columns either when the mode sends nothing.
  EXPECT_EQ(pc.CurrentCol, 0);
}

TEST_F(PrintTest, AFailedEscapeInModeOneIsFatal) {
  use_type(1);
  recorder(false);
  // The child process shows the message and exits. The text carries the escape's return value, -1;
  // a failed single byte below is reported as PasThrStr() without a value.
  EXPECT_EXIT(
      {
        EchoCancel::install();
        PasThrCon(&pc, &pc.CodeInit.count);
      },
      ::testing::ExitedWithCode(EXIT_FAILURE), "BOX<PasThrCon\\(\\)\\|Fault Escape\\(PassThrough\\) RtnValue=-1>");
  EXPECT_EXIT(
      {
        EchoCancel::install();
        PasThrChr(&pc, 0x41);
      },
      ::testing::ExitedWithCode(EXIT_FAILURE), "BOX<PasThrStr\\(\\)\\|Fault Escape\\(PassThrough\\)>");
}

TEST_F(PrintTest, AShortSpoolWriteIsFatalAndLeavesNoPartOfTheRecord) {
  use_type(1);
  spool();
  // Each call adds three bytes, two of length and one of data, so 12 calls give 36.
  for (int i = 0; i < 12; ++i) PasThrChr(&pc, 0x41);  // 36 bytes
  // The limit applies to the child process alone. SIGXFSZ has to be ignored there, as by default
  // it would kill the process before the write could report its failure.
  EXPECT_EXIT(
      {
        EchoCancel::install();
        // Files may grow to 40 bytes only (the death test's capture of
        // stderr too): the 7-byte record does not fit.
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = 40;
        signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limit);
        PasThrCon(&pc, &pc.CodeInit.count);
      },
      ::testing::ExitedWithCode(EXIT_FAILURE), "BOX<PasThrCon\\(\\)\\|Fault _lwrite\\(\\)>");
  // Four bytes of the record would still fit below the limit of 40. A size of 36 shows that no
  // such piece stayed behind, which would break the chain of lengths for a reader.
  EXPECT_EQ(spool_bytes().size(), 36u);
}

}  // namespace
}  // namespace printtest
