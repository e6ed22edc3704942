// Bit-image characters: the cells drawn from the 24-dot font, their heads
// and column windows, the dot order per printer type, and OCR-B digits.
#include "common/print/bit_image.h"

#include <cstring>
#include <sstream>

#include "common/print/mode_aware_calls.h"
#include "common/print/pass_through_calls.h"
#include "tests/common/print/print_fixture.h"

namespace printtest {
namespace {

// A cell as 24 rows of 36 dots, '#' for a dot.
std::string art(const yorb::print::BitCell& cell) {
  // A cell holds three bytes for each of its 36 columns, top byte first, with the upper dot in the
  // high bit. Row 10 of column 2 is therefore byte 2 * 3 + 1 = 7, mask 0x80 >> 2 = 0x20.
  std::string out;
  for (int r = 0; r < 24; ++r) {
    for (int col = 0; col < 36; ++col)
      out += (cell[static_cast<size_t>(col * 3 + r / 8)] & (0x80 >> (r % 8))) ? '#' : '.';
    out += '\n';
  }
  return out;
}

// The cells of reference/bit_cells.txt: "== F068" headers, then 24 rows.
std::map<std::string, std::string> reference_cells() {
  // A file that cannot be opened gives an empty map. The glyph test then compares against an empty
  // string and fails, so a missing reference cannot pass unnoticed.
  std::ifstream in(std::string(PRINT_REFERENCE_DIR) + "/bit_cells.txt");
  std::map<std::string, std::string> cells;
  std::string line, key;
  while (std::getline(in, line)) {
    // rfind with position 0 is a prefix test. Lines ahead of the first header and empty lines are
    // dropped.
    if (line.rfind("== ", 0) == 0) {
      key = line.substr(3);
    } else if (!key.empty() && !line.empty()) {
      cells[key] += line + "\n";
    }
  }
  return cells;
}

TEST_F(PrintTest, CellsMatchTheReferenceGlyphs) {
  auto reference = reference_cells();
  HDC dc = recorder();
  for (const char* key : {"F068", "F049", "F053", "8ABF"}) {
    yorb::print::BitCell cell;
    auto code = static_cast<uint16_t>(std::stoul(key, nullptr, 16));
    ASSERT_TRUE(yorb::print::render_bit_cell(dc, code, false, pc, cell));
    EXPECT_EQ(art(cell), reference[key]) << key << "\n" << art(cell);
  }
  // Rendering also leaves the dot size of the font cell in the context, 24 by 24, although the
  // cell itself is 36 columns wide.
  EXPECT_EQ(pc.GaijiCell[0], 24);
  EXPECT_EQ(pc.GaijiCell[1], 24);
}

TEST_F(PrintTest, CircledNumberGoesAsTheImageOfItsUserCharacter) {
  use_type(1, 1);
  spool();
  // The text must be a writable array, because the call exchanges the character in place for its
  // user code F0 68.
  char text[] = "①";
  PasThrStr(&pc, text);
  EXPECT_EQ(hex(text), "F0 68");
  auto recs = spool_records(spool_bytes());
  ASSERT_EQ(recs.size(), 1u);
  // 113 bytes are 5 of head and 36 * 3 of dots. In hex each takes two digits and a blank, less the
  // last blank, so the head fills 14 characters and the dots start at 15.
  EXPECT_EQ(recs[0].size(), 113u * 3 - 1);
  EXPECT_EQ(recs[0].substr(0, 14), "1B 25 31 00 24");
  yorb::print::BitCell cell;
  yorb::print::render_bit_cell(pc.cDC1.hDC, 0xF068, false, pc, cell);
  EXPECT_EQ(recs[0].substr(15), hex(std::string_view(reinterpret_cast<char*>(cell.data()), cell.size())));
}

TEST_F(PrintTest, PassThroughImagesGoOneByteARecord) {
  use_type(2, 1);
  char text[] = "①";
  PassThroughPutS(recorder(), text, &pc);
  // The same 113 bytes as in the spooled image, but each is a record of its own. The type 2 head
  // has the column count 0x24 low byte first, where type 1 has it last.
  ASSERT_EQ(records.size(), 113u);
  EXPECT_EQ(records[0] + " " + records[1] + " " + records[2] + " " + records[3] + " " + records[4], "1B 2A 27 24 00");
  EXPECT_EQ(hex(text), "F0 68");
}

TEST_F(PrintTest, ColumnWindowsFollowTheCharacterMode) {
  struct Case {
    int type, mode;
    const char* head;
    size_t columns;
  };
  // The count in the head must agree with the columns that follow. Types 1 and 2 give it in binary
  // (1E is 30), type 4 as four decimal digits in ASCII (30 30 33 32 is "0032").
  for (Case c :
       {Case{1, 2, "1B 25 31 00 1E", 30}, Case{1, 4, "1B 25 31 00 18", 24}, Case{2, 2, "1B 2A 27 1E 00", 30},
        Case{2, 3, "1B 2A 27 1B 00", 27}, Case{4, 1, "1B 4A 30 30 33 32", 32}, Case{4, 4, "1B 4A 30 30 32 31", 21}}) {
    use_type(c.type, c.mode);
    // The control string for type 2 mode 3 turns KanjiSw on. It is cleared here so that the
    // character goes as an image and its columns can be counted.
    pc.KanjiSw = 0;
    spool();
    char text[] = "\xF0\x68";
    PasThrStr(&pc, text);
    auto recs = spool_records(spool_bytes());
    ASSERT_EQ(recs.size(), 1u);
    size_t head_len = c.type == 4 ? 6 : 5;
    EXPECT_EQ(recs[0].substr(0, head_len * 3 - 1), c.head);
    // Adding the missing last blank makes the length divisible by three. Type 4 in mode 4 gives 6
    // + 3 * 21 = 69 bytes.
    EXPECT_EQ((recs[0].size() + 1) / 3, head_len + 3 * c.columns) << c.type << "/" << c.mode;
  }
}

TEST_F(PrintTest, Type4SendsTheLowDotFirstAndTheLevelOneForm) {
  use_type(4, 1);
  spool();
  char text[] = "尭";  // exchanged to EA 9F, drawn as 8B C4
  PasThrStr(&pc, text);
  auto recs = spool_records(spool_bytes());
  ASSERT_EQ(recs.size(), 1u);
  yorb::print::BitCell low;
  yorb::print::render_bit_cell(pc.cDC1.hDC, 0x8BC4, true, pc, low);
  // Mode 1 of type 4 sends the middle 32 of the 36 columns: 6 bytes skip the first two columns,
  // and 96 bytes are 32 columns of three.
  EXPECT_EQ(recs[0], "1B 4A 30 30 33 32 " + hex(std::string_view(reinterpret_cast<char*>(low.data()) + 6, 96)));
  yorb::print::BitCell high;
  yorb::print::render_bit_cell(pc.cDC1.hDC, 0x8BC4, false, pc, high);
  // The flag to render_bit_cell turns the bit order round within each byte and leaves the byte
  // order alone: C0 becomes 03.
  for (size_t i = 0; i < high.size(); ++i) {
    uint8_t reversed = 0;
    for (int b = 0; b < 8; ++b) reversed |= ((high[i] >> b) & 1) << (7 - b);
    ASSERT_EQ(low[i], reversed) << i;
  }
  // The exchanged code is written back to the caller's text, while the level-one form serves for
  // drawing only.
  EXPECT_EQ(hex(text), "EA 9F");
}

// The records of OCR-B printing, images shown by the digit they hold.
std::vector<std::string> ocr_b_records(PrintTest& t, PrintContext& pc, const std::string& file) {
  std::map<std::string, std::string> images;
  // The OCR-B digits lie in a row from F049, so 1 is F04A and 9 is F052. The records are built for
  // type 1 in mode 1, and the images are recognised only when the test prints with that setting.
  for (int d = 0; d <= 9; ++d) {
    yorb::print::BitCell cell;
    yorb::print::render_bit_cell(pc.cDC1.hDC, static_cast<uint16_t>(0xF049 + d), false, pc, cell);
    images[hex(yorb::print::bit_image_record(1, 1, cell))] = "ocr" + std::to_string(d);
  }
  std::vector<std::string> out;
  // A record that matches no digit stays as hex, so backspaces, blanks and wrong images show up in
  // the comparison.
  for (const auto& r : spool_records(file)) out.push_back(images.count(r) ? images[r] : r);
  return out;
}

TEST_F(PrintTest, OcrBPrintsOddDigitsThenEvenOnes) {
  use_type(1, 1);
  pc.KanjiSw = 1;  // the glyphs go as images whatever the mode
  spool();
  PasThrOCR_BFontStr(&pc, "1234");
  // The second pass is reached by two backspaces for each digit of the first, four here, and one
  // blank. A backspace ends the text when both passes have equally many digits, so "123" below has
  // none.
  EXPECT_EQ(ocr_b_records(*this, pc, spool_bytes()),
            (std::vector<std::string>{"ocr1", "ocr3", "08", "08", "08", "08", "20", "ocr2", "ocr4", "08"}));
  EXPECT_EQ(pc.KanjiSw, 1);
  spool();
  PasThrOCR_BFontStr(&pc, "123");
  EXPECT_EQ(ocr_b_records(*this, pc, spool_bytes()),
            (std::vector<std::string>{"ocr1", "ocr3", "08", "08", "08", "08", "20", "ocr2"}));
}

TEST_F(PrintTest, OcrBRefusesMoreThanFiftyDigits) {
  use_type(1, 1);
  // One more than the limit; the 50 digits at the end of the test must still print.
  std::string digits(51, '7');
  boxes.script().push(platform::win::IDOK);
  PassThroughOCR_BFontPutS(recorder(), digits.c_str(), &pc);
  EXPECT_TRUE(records.empty());
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "PassThrougnOCR_BFontPutS()");
  EXPECT_EQ(boxes.shown()[0].caption, "Fault OCR B Font");
  // The statement runs in a child process, so its exit leaves this test running.
  // PassThroughOCR_BFontPutS returns after the message, whereas PasThrOCR_BFontStr ends the
  // program.
  EXPECT_EXIT(
      {
        EchoCancel::install();
        PasThrOCR_BFontStr(&pc, digits.c_str());
      },
      ::testing::ExitedWithCode(EXIT_FAILURE), "BOX<PassThrougnOCR_BFontPutS\\(\\)\\|Fault OCR B Font>");
  PassThroughOCR_BFontPutS(pc.cDC1.hDC, digits.substr(0, 50).c_str(), &pc);
  EXPECT_FALSE(records.empty());
}

// A control byte or a double-byte character has no OCR-B glyph: the text
// is refused with the OCR-B message, not printed in part.
TEST_F(PrintTest, OcrBRefusesWhatItCannotPrint) {
  use_type(1, 1);
  // Some texts begin with good digits, so the whole text has to be checked before the first byte
  // is sent. 82 50 is the full-width 1 in Shift-JIS, which is refused although it looks like a
  // digit.
  for (const char* digits : {"12\x01", "1\t2", "\x82\x50\x82\x51", "1\x82\x50", "\x7F"}) {
    boxes.script().push(platform::win::IDOK);
    records.clear();
    // The list of boxes grows over the loop, so each text is held against the count before its own
    // call.
    size_t shown = boxes.shown().size();
    PassThroughOCR_BFontPutS(recorder(), digits, &pc);
    EXPECT_TRUE(records.empty()) << hex(digits);
    ASSERT_EQ(boxes.shown().size(), shown + 1) << hex(digits);
    EXPECT_EQ(boxes.shown().back().text, "PassThrougnOCR_BFontPutS()");
    EXPECT_EQ(boxes.shown().back().caption, "Fault OCR B Font");
  }
  EXPECT_EXIT(
      {
        EchoCancel::install();
        PasThrOCR_BFontStr(&pc, "\x82\x50");
      },
      ::testing::ExitedWithCode(EXIT_FAILURE), "BOX<PassThrougnOCR_BFontPutS\\(\\)\\|Fault OCR B Font>");
}

// The pass-through family in kanji mode: the OCR-B glyphs still go as
// bit images (head and all 36 columns, a byte a record), never framed as
// kanji, and kanji mode comes back afterwards.
TEST_F(PrintTest, PassThroughOcrBInKanjiModeSendsImages) {
  use_type(2, 3);
  pc.KanjiSw = 1;
  HDC dc = recorder();
  PassThroughOCR_BFontPutS(dc, "12", &pc);
  // The images keep all 36 columns (24 00), although an ordinary character in mode 3 of type 2 is
  // cut to 27.
  auto image = [&](uint16_t code) {
    yorb::print::BitCell cell;
    yorb::print::render_bit_cell(dc, code, false, pc, cell);
    return "1B 2A 27 24 00 " + hex(std::string_view(reinterpret_cast<char*>(cell.data()), cell.size()));
  };
  std::string sent;
  // Each record is a single byte, so they are joined before the comparison with whole images.
  for (const auto& r : records) sent += (sent.empty() ? "" : " ") + r;
  EXPECT_EQ(sent, image(0xF04A) + " 08 08 20 " + image(0xF04B) + " 08");
  EXPECT_EQ(pc.KanjiSw, 1);
}

}  // namespace
}  // namespace printtest
