// Printer text: the byte-exact records of each family, printer type and
// character mode, and the conversions made in the caller's buffer.
#include <cstring>

#include "common/print/mode_aware_calls.h"
#include "common/print/pass_through_calls.h"
#include "common/print/printer_file_calls.h"
#include "tests/common/print/print_fixture.h"

namespace printtest {
namespace {

// Selects the call under test and where its output is read: ModeAware spools through PasThrStr and
// splits the spool file into records, PassThrough calls PassThroughPutS on a recording DC.
enum class Family { ModeAware, PassThrough };

struct TextCase {
  const char* name;
  Family family;
  int type, char_mode, kanji_sw;
  const char* text;
  // One hex string per record, so the split between records is checked as well as the bytes: "41",
  // "8A BF" is not the same as "41 8A BF".
  std::vector<std::string> records;
  const char* text_after;  // hex of the buffer afterwards
};

// Failure output names the case.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextTest : public PrintTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextTest, RecordsAreByteExact) {
  const TextCase& c = GetParam();
  use_type(c.type, c.char_mode);
  pc.KanjiSw = static_cast<uint8_t>(c.kanji_sw);
  // A control string is a count followed by its bytes. This one makes the prefix visible: in
  // Type4PrefixBeforeLetter it arrives as a record of its own, "1B 45", ahead of "41".
  if (c.type == 4) pc.KanjiCode = {2, {0x1B, 0x45}};
  // The calls may rewrite the text in place, so each case needs a writable copy; a text must fit
  // in 31 bytes plus its terminator.
  char buf[32] = {};
  std::strcpy(buf, c.text);
  std::vector<std::string> got;
  if (c.family == Family::ModeAware) {
    spool();
    PasThrStr(&pc, buf);
    got = spool_records(spool_bytes());
  } else {
    PassThroughPutS(recorder(), buf, &pc);
    got = records;
  }
  EXPECT_EQ(got, c.records);
  // The buffer is read as a C string, so the comparison stops at the terminator and an empty text
  // gives "".
  EXPECT_EQ(hex(buf), c.text_after);
}

// One kanji shows the families apart. 漢 is 8A BF in Shift-JIS and 34 41 in JIS: lead 8A covers
// rows 33 and 34, trail BF is at least 9F and so takes row 34, and BF - 7E = 41. Type 2 frames the
// JIS code in 1C 26 and 1C 2E, mode-aware type 4 puts 1B 4B before it, and types 1 and 3 send the
// Shift-JIS bytes.
const TextCase kTextCases[] = {
    {"EscpKanjiModeLetter", Family::ModeAware, 2, 3, 1, "A", {"1C 26 1C 0F 23 41 1C 12 1C 2E"}, "41"},
    {"EscpKanjiModeKanji", Family::ModeAware, 2, 3, 1, "漢", {"1C 26 34 41 1C 2E"}, "8A BF"},
    {"EscpKanjiModeNoRemap", Family::ModeAware, 2, 4, 1, "①", {"1C 26 2D 21 1C 2E"}, "87 40"},
    {"EscpCharacterModeKanji", Family::ModeAware, 2, 1, 0, "漢", {"1C 26 34 41 1C 2E"}, "8A BF"},
    {"EscpCircledNumberAsCode", Family::ModeAware, 2, 1, 0, "①", {"1C 26 2D 21 1C 2E"}, "87 40"},
    {"Type4PrefixBeforeLetter", Family::ModeAware, 4, 2, 0, "A", {"1B 45", "41"}, "41"},
    {"Type4ModeFourLetter", Family::ModeAware, 4, 4, 0, "A", {"00 41"}, "41"},
    {"Type4KanjiAsJis", Family::ModeAware, 4, 1, 0, "漢", {"1B 4B 34 41"}, "8A BF"},
    {"Type4ExchangedLevelTwo", Family::ModeAware, 4, 1, 0, "鯵", {"1B 4B 72 4D"}, "E9 CB"},
    {"Type4RowEightyFour", Family::ModeAware, 4, 1, 0, "堯", {"1B 4B 36 46"}, "8B C4"},
    {"Type1ShiftJis", Family::ModeAware, 1, 1, 0, "A漢", {"41", "8A BF"}, "41 8A BF"},
    {"Type1Exchanged", Family::ModeAware, 1, 1, 0, "鯵", {"E9 CB"}, "E9 CB"},
    {"Type3ShiftJis", Family::ModeAware, 3, 1, 0, "漢", {"8A BF"}, "8A BF"},
    {"PassEscpKanjiMode", Family::PassThrough, 2, 3, 1, "A", {"1C 26 1C 0F 23 41 1C 12 1C 2E"}, "41"},
    {"PassEscpKanji", Family::PassThrough, 2, 1, 0, "漢", {"1C 26 34 41 1C 2E"}, "8A BF"},
    {"PassType1", Family::PassThrough, 1, 1, 0, "A漢", {"41", "8A BF"}, "41 8A BF"},
    {"PassType4ShiftJis", Family::PassThrough, 4, 2, 0, "A漢", {"41", "8A BF"}, "41 8A BF"},
    {"PassType4Exchanged", Family::PassThrough, 4, 2, 0, "鰺", {"88 B1"}, "88 B1"},
    {"PassType3", Family::PassThrough, 3, 1, 0, "漢", {"8A BF"}, "8A BF"},
    {"PassEmpty", Family::PassThrough, 1, 1, 0, "", {}, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, TextTest, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The exchange works in both directions and stays in the buffer, so printing the same buffer twice
// sends two different codes: 88 B1 becomes E9 CB, then 88 B1 again.
TEST_F(PrintTest, TheExchangeTogglesInTheCallersBuffer) {
  use_type(1, 1);
  recorder();
  char text[] = "鯵";
  PasThrStr(&pc, text);
  EXPECT_EQ(hex(text), "E9 CB");
  PasThrStr(&pc, text);
  EXPECT_EQ(hex(text), "88 B1");
  EXPECT_EQ(records, (std::vector<std::string>{"E9 CB", "88 B1"}));
}

// With KanjiSw set, the letter is widened to 82 60 between 1C 0F and 1C 12, while the kanji keeps
// its bare Shift-JIS bytes, without the 1C 26 frame PasThrStr gives it.
TEST_F(PrintTest, PrinterPutSWritesWholeOrFramed) {
  use_type(2);
  HFILE f = PrinterOpen("C:\\PORT.PRN");
  PrinterPutS(f, "A漢", &pc);
  pc.KanjiSw = 1;
  PrinterPutS(f, "A漢", &pc);
  PrinterClose(f);
  std::ifstream in(m_drives.folder('C') / "PORT.PRN", std::ios::binary);
  EXPECT_EQ(hex(std::string(std::istreambuf_iterator<char>(in), {})), "41 8A BF 1C 0F 82 60 1C 12 8A BF");
}

TEST_F(PrintTest, ModeOneNamesTheFailedRecord) {
  struct Case {
    int type, kanji_sw;
    const char* text;
    const char* box;
  };
  // The number ending the message tells which send failed. The last case has none, and its pattern
  // requires ">" directly after the parenthesis so that a numbered message cannot match.
  for (Case c : {Case{1, 0, "A", "PasThrStr\\(\\)\\|Fault Escape\\(PassThrough\\) 5"},
                 Case{1, 0, "漢", "PasThrStr\\(\\)\\|Fault Escape\\(PassThrough\\) 4"},
                 Case{1, 0, "①", "PasThrPutS\\(\\)\\|Fault Escape\\(PassThrough\\) 3"},
                 Case{2, 1, "漢", "PasThrStr\\(\\)\\|Fault Escape\\(PassThrough\\) 6"},
                 Case{2, 1, "A", "PasThrStr\\(\\)\\|Fault Escape\\(PassThrough\\)>"}}) {
    use_type(c.type, 1);
    pc.KanjiSw = static_cast<uint8_t>(c.kanji_sw);
    recorder(false);
    char buf[8];
    std::strcpy(buf, c.text);
    // The refused escape ends the process, so the call runs in a child whose stderr is matched
    // against the box text.
    EXPECT_EXIT(
        {
          EchoCancel::install();
          PasThrStr(&pc, buf);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), c.box);
  }
}

TEST_F(PrintTest, PassThroughPutSStopsAtTheFirstRefusedRecord) {
  use_type(1, 1);
  int calls = 0;
  gdi::PrinterSetup setup;
  // The first record is accepted with 2 and the next refused with -1, so "ABC" must stop after two
  // calls, with C never sent.
  setup.raw_sink = [&](const std::string&) { return ++calls == 1 ? 2 : -1; };
  HDC dc = gdi::create_printer_dc(setup);
  gdi::start_doc(dc, "t");
  char text[] = "ABC";
  PassThroughPutS(dc, text, &pc);
  EXPECT_EQ(calls, 2);
  gdi::delete_dc(dc);
}

}  // namespace
}  // namespace printtest
