// Address labels: the slots built, the row printed three across by
// control codes, partial rows, page failures and the bounds of a line.
#include "common/print/address_labels.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "common/print/spool_replay.h"

#include "tests/common/print/address_fixture.h"

namespace printtest {
namespace {

class LabelTest : public PrintTest {
 protected:
  void SetUp() override {
    use_type(1);
    std::memset(row, 0, sizeof row);
  }
  void fill(const char* postal, WORD no, const char* a1, const char* a2, const char* name, const char* after) {
    Atena2(0, "ラベル", &count, kAtenaFill, row, postal, &no, a1, a2, name, after, &pc);
  }
  void call(BYTE mode) { Atena2(0, "ラベル", &count, mode, row, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &pc); }

  // The records of one row: the set-up slots, the page-length byte, and
  // the four lines of the three slots as they stand.
  std::vector<std::string> row_records(const char (*r)[kAtenaLines][kAtenaLineSize]) {
    const PrinterCodes& c = pc.Codes;
    std::vector<std::string> out = {slot_hex(c.CodeCharMode1), slot_hex(c.CodeLineSpacing5), slot_hex(c.CodePageLength),
                                    "0B", slot_hex(c.CodeNewLine)};
    auto add = [&](const std::string& text) {
      for (auto& rec : char_records(text)) out.push_back(rec);
    };
    for (int line = 0; line < 3; ++line) {
      add("  " + std::string(r[0][line]) + "    " + r[1][line] + "    " + r[2][line]);
      out.push_back(slot_hex(c.CodeNewLine));
      out.push_back(slot_hex(c.CodeNewLine));
    }
    for (const std::string& piece : {std::string("  "), std::string(r[0][3]), std::string("    "), std::string(r[1][3]),
                                     std::string("    "), std::string(r[2][3])})
      add(piece);
    out.push_back(slot_hex(c.CodeNewLine));
    return out;
  }

  AtenaRow row;
  BYTE count = 0;
};

TEST_F(LabelTest, AFilledSlotHoldsItsFourLines) {
  recorder();
  fill("123-4567", 7, "東京都", "丸の内1-2", "山田", "御中");
  EXPECT_EQ(count, 1);
  EXPECT_STREQ(row[0][0], " 〒 123-4567              (0007) ");
  EXPECT_STREQ(row[0][1], " 東京都            ");
  EXPECT_STREQ(row[0][2], " 丸の内1-2            ");
  EXPECT_STREQ(row[0][3], " 山田様 御中 ");
  EXPECT_TRUE(records.empty());
  call(kAtenaBlank);
  EXPECT_EQ(count, 2);
  for (int line = 0; line < kAtenaLines; ++line) EXPECT_EQ(std::string(row[1][line]), std::string(33, ' '));
}

TEST_F(LabelTest, TheThirdLabelPrintsTheRowByteExactlyAndEmptiesIt) {
  spool();
  fill("100-0005", 1, "東京都", "丸の内", "山田", "");
  call(kAtenaBlank);
  fill("530-0001", 3, "大阪府", "梅田", "鈴木", "殿");
  EXPECT_EQ(count, 0);
  for (int s = 0; s < kAtenaSlots; ++s)
    for (int l = 0; l < kAtenaLines; ++l) EXPECT_EQ(row[s][l][0], '\0');
  // The spool holds exactly one row.
  AtenaRow expected{};
  std::strcpy(expected[0][0], " 〒 100-0005              (0001) ");
  std::strcpy(expected[0][1], " 東京都            ");
  std::strcpy(expected[0][2], " 丸の内            ");
  std::strcpy(expected[0][3], " 山田様  ");
  for (int l = 0; l < kAtenaLines; ++l) std::strcpy(expected[1][l], std::string(33, ' ').c_str());
  std::strcpy(expected[2][0], " 〒 530-0001              (0003) ");
  std::strcpy(expected[2][1], " 大阪府            ");
  std::strcpy(expected[2][2], " 梅田            ");
  std::strcpy(expected[2][3], " 鈴木様 殿 ");
  std::vector<std::string> got = spool_records(spool_bytes());
  EXPECT_EQ(got, row_records(expected));
  // Eight line feeds in the page of 11 lines.
  EXPECT_EQ(std::count(got.begin(), got.end(), slot_hex(pc.Codes.CodeNewLine)), 8);
  EXPECT_EQ(got[3], "0B");
}

TEST_F(LabelTest, APartialRowPrintsWithoutChangingRowOrCount) {
  recorder();
  call(kAtenaPrintPartial);
  EXPECT_TRUE(records.empty());
  fill("111-2222", 12, "A", "B", "C", "D");
  AtenaRow before;
  std::memcpy(before, row, sizeof row);
  call(kAtenaPrintPartial);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(std::memcmp(before, row, sizeof row), 0);
  EXPECT_EQ(records, row_records(row));
  // Slots 1 and 2 print empty.
  EXPECT_EQ(row[1][0][0], '\0');
}

TEST_F(LabelTest, OtherModesDoNothing) {
  recorder();
  std::memset(row, 'x', sizeof row);
  for (BYTE mode : {0, 4, 255}) call(mode);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(records.empty());
  EXPECT_EQ(row[0][0][0], 'x');
}

TEST_F(LabelTest, LongTextsAreCutAt35BytesOnACharacterBoundary) {
  recorder();
  // 40 bytes of kanji: the line keeps a blank and 17 characters (35 bytes).
  const char* long_kanji = "漢字漢字漢字漢字漢字漢字漢字漢字漢字漢字";
  fill("123-4567890123456789012345678901234567890", 65535, long_kanji, "a123456789012345678901234567890123456789",
       long_kanji, long_kanji);
  for (int l = 0; l < kAtenaLines; ++l) EXPECT_LE(std::strlen(row[0][l]), 35u) << l;
  EXPECT_EQ(std::string(row[0][1]), " " + std::string(long_kanji, 34));
  EXPECT_EQ(std::strlen(row[0][2]), 35u);
  EXPECT_EQ(std::string(row[0][3]), " " + std::string(long_kanji, 34));
  EXPECT_EQ(row[1][0][0], '\0');  // the next slot untouched
}

// Atena1 puts the row into a page of cDC1; a page that cannot be started
// keeps the row full, and the next call prints it before taking a label.
TEST_F(LabelTest, AFailedPageKeepsTheRowAndTheNextCallPrintsItFirst) {
  HDC dc = open_printer(false);
  gdi::end_doc(dc);  // no document: pages cannot start
  pc.cDC1.hDC = pc.cDC1.hAttribDC = dc;
  pc.PrintMode = 1;
  DrawLog log;
  WORD no = 1;
  boxes.script().push(platform::win::IDOK);
  for (int i = 0; i < 3; ++i) Atena1(0, "ラベル", &count, kAtenaFill, row, "1", &no, "a", "b", "c", "d", &pc);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Fault StartPage()");
  EXPECT_EQ(boxes.shown()[0].caption, "ラベル");
  EXPECT_EQ(count, 3);
  EXPECT_STREQ(row[2][3], " c様 d ");
  // Still no document: the held row fails again and no slot is written.
  boxes.script().push(platform::win::IDOK);
  no = 9;
  Atena1(0, "ラベル", &count, kAtenaFill, row, "9", &no, "z", "z", "z", "z", &pc);
  EXPECT_EQ(count, 3);
  EXPECT_STREQ(row[0][3], " c様 d ");
  // With a document the held row goes out first, then the new label.
  gdi::start_doc(dc, "labels");
  Atena1(0, "ラベル", &count, kAtenaFill, row, "9", &no, "z", "z", "z", "z", &pc);
  EXPECT_EQ(count, 1);
  EXPECT_STREQ(row[0][3], " z様 z ");
  EXPECT_EQ(row[1][3][0], '\0');
  EXPECT_EQ(log.only("start_page").size(), 3u);
  EXPECT_EQ(log.only("end_page").size(), 1u);
  EXPECT_EQ(gdi::printer_page_count(dc), 1);
  std::string raw = gdi::printer_raw_bytes(dc);
  EXPECT_NE(raw.find(" c\x97\x6c d "), std::string::npos);  // "c様 d" went out
  gdi::delete_dc(dc);
}

TEST_F(LabelTest, Atena2NeverOpensPagesNorShowsMessages) {
  HDC dc = open_printer(false);
  gdi::end_doc(dc);
  pc.cDC1.hDC = pc.cDC1.hAttribDC = dc;
  pc.PrintMode = 3;
  DrawLog log;
  for (int i = 0; i < 3; ++i) fill("1", 1, "a", "b", "c", "d");
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_TRUE(log.only("start_page").empty());
  EXPECT_TRUE(log.only("end_page").empty());
  gdi::delete_dc(dc);
}

// In the drawing modes each line of a label lands on a grid line of its
// own, where the control codes put it: the row's first line feed, then
// two per line (lines 1, 3, 5 and 7 below the caller's line). Atena2
// leaves the grid after its eight line feeds, as the printer's paper
// stands; the page-length byte reaches only control-code output.
TEST_F(LabelTest, DrawingModesPutEachLineOnItsOwnGridLine) {
  HDC dc = open_printer(true);
  gdi::set_map_mode(dc, gdi::MM_TEXT);
  pc.cDC1.hDC = pc.cDC1.hAttribDC = dc;
  pc.PrintMode = 3;
  pc.ColPitch = 10;
  pc.LinePitch = 20;
  pc.CurrentLine = 2;
  DrawLog log;
  HFONT font = gdi::create_font(20, 0, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 0, "ＭＳ 明朝");
  gdi::select_object(dc, font);
  fill("1", 1, "a", "b", "c", "d");
  call(kAtenaPrintPartial);
  EXPECT_EQ(pc.CurrentLine, 10u);
  // y = -(line x 20): the postal line, the two address lines, the name.
  struct Line {
    const char* text;
    int y;
  };
  std::vector<std::string> texts = log.only("text");
  for (Line l : {Line{"\x81\xA7", -60}, Line{"a", -100}, Line{"b", -140}, Line{"c", -180}}) {
    auto at = std::find_if(texts.begin(), texts.end(),
                           [&](const std::string& t) { return t.size() > 2 && t.substr(t.size() - std::strlen(l.text)) == l.text; });
    ASSERT_NE(at, texts.end()) << l.text;
    EXPECT_NE(at->find(" " + std::to_string(l.y) + " "), std::string::npos) << *at;
  }
  EXPECT_TRUE(gdi::printer_raw_bytes(dc).empty());
  gdi::end_page(dc);
  gdi::delete_dc(dc);
  gdi::delete_object(font);
}

// Atena1 starts each row on a page of its own at the caller's line.
TEST_F(LabelTest, Atena1StartsEveryRowAtTheSameLine) {
  HDC dc = open_printer(false);
  pc.cDC1.hDC = pc.cDC1.hAttribDC = dc;
  pc.PrintMode = 3;
  pc.CurrentLine = 4;
  WORD no = 1;
  for (int i = 0; i < 6; ++i) Atena1(0, "ラベル", &count, kAtenaFill, row, "1", &no, "a", "b", "c", "d", &pc);
  EXPECT_EQ(pc.CurrentLine, 4u);
  EXPECT_EQ(gdi::printer_page_count(dc), 2);
  gdi::delete_dc(dc);
}

// Each row of Atena1 is a page; a control-code page end ejects it on the
// printer types whose pages end (types 1, 2 and 4), so the next row
// starts on the next label.
TEST_F(LabelTest, Atena1EjectsEachRowOnThePrinterTypesWhosePagesEnd) {
  for (int type : {1, 2, 3, 4}) {
    use_type(type);
    HDC dc = recorder();
    gdi::end_page(dc);
    records.clear();
    count = 0;
    WORD no = 1;
    for (int i = 0; i < 6; ++i) Atena1(0, "ラベル", &count, kAtenaFill, row, "1", &no, "a", "b", "c", "d", &pc);
    EXPECT_EQ(std::count(records.begin(), records.end(), "0C"), type == 3 ? 0 : 2) << type;
    if (type != 3) {
      ASSERT_FALSE(records.empty());
      EXPECT_EQ(records.back(), "0C") << type;
    }
    EXPECT_EQ(gdi::printer_page_count(dc), 3) << type;  // the recorder's own page and two rows
    EXPECT_TRUE(boxes.shown().empty());
  }
}

// Spooled labels replay as they print directly: every byte, the row
// ejects of Atena1 included, goes into the spool file in its place. For
// both label calls on every printer type: seven labels (two full rows and
// a partial one).
TEST_F(LabelTest, SpooledLabelsReplayWithTheirEjects) {
  using LabelCall = void (*)(HWND, const char*, BYTE*, BYTE, AtenaRow, const char*, const WORD*, const char*,
                             const char*, const char*, const char*, PrintContext*);
  struct Call {
    const char* name;
    LabelCall call;
    int ejects_on_paged_types;  // form feeds on types 1, 2 and 4
  };
  for (Call c : {Call{"Atena1", Atena1, 3}, Call{"Atena2", Atena2, 0}}) {
    for (int type : {1, 2, 3, 4}) {
      SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(type));
      auto labels = [&] {
        std::memset(row, 0, sizeof row);
        count = 0;
        for (WORD no = 1; no <= 7; ++no)
          c.call(0, "ラベル", &count, kAtenaFill, row, "100-0001", &no, "東京都", "千代田区", "山田", "御中", &pc);
        c.call(0, "ラベル", &count, kAtenaPrintPartial, row, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               &pc);
      };
      use_type(type);
      HDC dc = recorder();
      gdi::end_page(dc);
      labels();
      const std::string direct = gdi::printer_raw_bytes(dc);
      use_type(type);
      dc = recorder();
      gdi::end_page(dc);
      spool();
      labels();
      std::ofstream(m_drives.folder('C') / "PM4070.00001", std::ios::binary) << spool_bytes();
      EXPECT_EQ(gdi::printer_raw_bytes(dc), "") << "spooled bytes went to the printer";
      dc = recorder();
      EXPECT_TRUE(PlayPMetaFile(dc, "C:\\PM4070.00001"));
      const std::string replayed = gdi::printer_raw_bytes(dc);
      EXPECT_EQ(hex(replayed), hex(direct));
      EXPECT_EQ(std::count(direct.begin(), direct.end(), '\x0C'), type == 3 ? 0 : c.ejects_on_paged_types);
      EXPECT_GT(direct.size(), 300u);
      EXPECT_TRUE(boxes.shown().empty());
    }
  }
}

// A row held full by a failed page start goes out once: the closing
// partial-row call prints it as the full row and empties it.
TEST_F(LabelTest, AHeldRowPrintsOnceWhenTheLastRowIsPrinted) {
  HDC dc = open_printer(false);
  gdi::end_doc(dc);
  pc.cDC1.hDC = pc.cDC1.hAttribDC = dc;
  pc.PrintMode = 3;
  WORD no = 1;
  boxes.script().push(platform::win::IDOK);
  for (int i = 0; i < 3; ++i) Atena1(0, "ラベル", &count, kAtenaFill, row, "1", &no, "a", "b", "c", "d", &pc);
  ASSERT_EQ(count, 3);
  gdi::start_doc(dc, "labels");
  DrawLog log;
  Atena1(0, "ラベル", &count, kAtenaPrintPartial, row, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &pc);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(row[0][3][0], '\0');
  Atena1(0, "ラベル", &count, kAtenaFill, row, "2", &no, "e", "f", "g", "h", &pc);
  Atena1(0, "ラベル", &count, kAtenaPrintPartial, row, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &pc);
  EXPECT_EQ(log.only("start_page").size(), 2u);
  EXPECT_EQ(gdi::printer_page_count(dc), 2);
  gdi::delete_dc(dc);
}

}  // namespace
}  // namespace printtest
