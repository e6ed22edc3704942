// The object model on workbooks made by openpyxl: what it keeps, what the
// range operations do, malformed and encrypted files.
#include <gtest/gtest.h>

#include <time.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/codepage/utf8.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/printer.h"
#include "platform/sheet/compound_file.h"
#include "platform/sheet/encrypted_package.h"
#include "platform/sheet/sheet_error.h"
#include "platform/sheet/workbook.h"
#include "platform/sheet/zip_package.h"
#include "tests/support/sheet_tool.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::sheet;

std::string tool(const std::string& args) {
  int status = 0;
  std::string out = testsupport::run_sheet_tool(args, &status);
  EXPECT_EQ(status, 0) << args;
  return out;
}

class WorkbookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "sheet-XXXXXX").string();
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    m_dir = t;
    m_layout = (m_dir / "layout.xlsx").string();
    tool("layout '" + m_layout + "' 6 3");
  }
  void TearDown() override { fs::remove_all(m_dir); }
  std::string path(const char* name) { return (m_dir / name).string(); }
  // `line` in Shift-JIS, like the literals here.
  bool dump_has(const std::string& file, const std::string& line) {
    std::string d = platform::codepage::from_utf8(tool("dump '" + file + "'"));
    return d.find(line + "\n") != std::string::npos;
  }

  fs::path m_dir;
  std::string m_layout;
};

TEST_F(WorkbookTest, InsertShiftsOnlyTheRangesColumnsAndFollowsReferences) {
  auto book = Workbook::open(m_layout, "");
  Worksheet& ws = book->active_sheet();
  ws.set_value({8, 4}, "outside");  // column D is outside the shift
  book->set_name("Total", ws, {{6, 1}, {6, 1}});
  ws.insert_shift_down({{3, 1}, {4, 3}});
  book->save_as(path("out.xlsx"));
  EXPECT_TRUE(dump_has(path("out.xlsx"), "明細!A8 f =SUM(B2:B7)"));
  EXPECT_TRUE(dump_has(path("out.xlsx"), "明細!C5 s blk"));
  EXPECT_TRUE(dump_has(path("out.xlsx"), "明細!D8 s outside"));
  EXPECT_TRUE(dump_has(path("out.xlsx"), "name Total 明細!$A$8"));
}

TEST_F(WorkbookTest, DeleteShiftsUpAndLostReferencesBecomeRefErrors) {
  auto book = Workbook::open(m_layout, "");
  Worksheet& ws = book->active_sheet();
  ws.set_formula({7, 1}, "=A6+C3");
  ws.delete_shift_up({{1, 1}, {3, 3}});
  book->save_as(path("out.xlsx"));
  EXPECT_TRUE(dump_has(path("out.xlsx"), "明細!A4 f =A3+#REF!"));
  // The sum of B2:B5 keeps the rows that remain.
  EXPECT_TRUE(dump_has(path("out.xlsx"), "明細!A3 f =SUM(B1:B2)"));
  EXPECT_FALSE(dump_has(path("out.xlsx"), "明細 merge A1:B1"));
}

TEST_F(WorkbookTest, ManyCellsWithOneChangeShareOneFormat) {
  auto book = Workbook::open(m_layout, "");
  Worksheet& ws = book->active_sheet();
  for (int r = 10; r < 2010; ++r) ws.set_font_color_index({{r, 1}, {r, 3}}, 3);
  const Cell* a = ws.cell(10, 1);
  const Cell* b = ws.cell(2009, 3);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->style, b->style);
}

// Page copies of a template with a merged area: each copy finds the areas
// near its rows, not all areas made so far, and saving them writes each
// once: twice the pages take about twice the time (1.3 measured), where
// a pass over all areas per copy or per saved area took 2.3 to 3 times.
TEST_F(WorkbookTest, PageCopiesWithMergedAreasTakeLinearTime) {
  auto cpu_ms = [] {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
  };
  auto pages = [&](int count) {
    auto book = Workbook::open(m_layout, "");
    Worksheet& ws = book->active_sheet();
    double start = cpu_ms();
    for (int n = 1; n <= count; ++n) ws.copy_paste_all({{1, 1}, {6, 3}}, {n * 6 + 1, 1});  // A1:B1 is merged
    book->save_as(path("pages.xlsx"));
    EXPECT_EQ(ws.merges().size(), static_cast<size_t>(count) + 1);
    return cpu_ms() - start;
  };
  pages(2000);  // warm
  // Twice the pages cost twice the time when the copy is linear and four
  // times when it is quadratic; the bound sits between the two, so a burst
  // of another process's work on one measure does not decide it. A
  // quadratic copy stays above it in every try.
  std::string tries;
  for (int t = 0; t < 3; ++t) {
    double half = pages(15000), full = pages(30000);
    if (full < 3 * half) return;
    tries += std::to_string(half) + " ms for 15,000 pages, " + std::to_string(full) + " ms for 30,000; ";
  }
  ADD_FAILURE() << tries;
}

// A copy computed by an office program: its formula cells' saved results
// of every kind reach the formula cells of the workbook; plain cells and
// formulas without a result are left alone.
TEST_F(WorkbookTest, FormulaResultsOfAComputedCopyAreKept) {
  std::string computed = path("computed.xlsx");
  {
    std::ifstream in(m_layout, std::ios::binary);
    ZipPackage package(std::string((std::istreambuf_iterator<char>(in)), {}));
    // A shared string table beside the layout's inline strings.
    std::string rels = package.read("xl/_rels/workbook.xml.rels");
    rels.insert(rels.rfind("</Relationships>"),
                "<Relationship Id=\"rIdS\" Target=\"sharedStrings.xml\" Type=\"http://schemas.openxmlformats.org/"
                "officeDocument/2006/relationships/sharedStrings\"/>");
    package.write("xl/_rels/workbook.xml.rels", rels);
    package.write("xl/sharedStrings.xml",
                  platform::codepage::to_utf8("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                              "<si><t>見出し</t></si></sst>"));
    package.write("xl/worksheets/sheet1.xml",
                  platform::codepage::to_utf8(
                      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                      "<row r=\"9\"><c r=\"A9\"><f>1+1</f><v>2</v></c>"
                      "<c r=\"B9\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>a&amp;b</v></c>"
                      "<c r=\"C9\" t=\"b\"><f>TRUE()</f><v>1</v></c>"
                      "<c r=\"D9\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
                      "<c r=\"E9\" t=\"s\"><f>T(A1)</f><v>0</v></c>"
                      "<c r=\"F9\" t=\"inlineStr\"><f>\"部品\"</f><is><t>部品</t></is></c>"
                      "<c r=\"G9\"><v>5</v></c><c r=\"H9\"><f>A9</f></c></row></sheetData></worksheet>"));
    package.save(computed);
  }
  auto book = Workbook::open(m_layout, "");
  Worksheet& ws = book->active_sheet();
  for (const char* at : {"A9", "B9", "C9", "D9", "E9", "F9", "G9", "H9"}) ws.set_formula(*parse_cell(at), "=1");
  ws.set_value({9, 9}, "plain");  // I9: no formula, keeps its value
  book->take_results(computed);
  book->save_as(path("out.xlsx"));
  std::string values = platform::codepage::from_utf8(tool("values '" + path("out.xlsx") + "'"));
  for (const char* v : {"明細!A9 n 2\n", "明細!B9 s a&b\n", "明細!C9 b True\n", "明細!D9 e #DIV/0!\n",
                        "明細!E9 s 見出し\n", "明細!F9 s 部品\n", "明細!I9 s plain\n"})
    EXPECT_NE(values.find(v), std::string::npos) << v << values;
  for (const char* absent : {"明細!G9 ", "明細!H9 "}) EXPECT_EQ(values.find(absent), std::string::npos) << absent << values;
}

// The office program's copy of a large result: a sheet part of more than
// the XML parser looks ahead in one piece (10 MB) still gives its results.
TEST_F(WorkbookTest, FormulaResultsOfALargeComputedCopyAreKept) {
  constexpr int kRows = 200000;
  std::string computed = path("computed.xlsx");
  {
    std::ifstream in(m_layout, std::ios::binary);
    ZipPackage package(std::string((std::istreambuf_iterator<char>(in)), {}));
    std::string sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    for (int r = 1; r <= kRows; ++r) {
      std::string n = std::to_string(r);
      sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"n\"><f>ROW()*2</f><v>" + std::to_string(2 * r) +
               "</v></c><c r=\"B" + n + "\" t=\"s\"><v>0</v></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    ASSERT_GT(sheet.size(), size_t{12} << 20);
    package.write("xl/worksheets/sheet1.xml", sheet);
    package.save(computed);
  }
  auto book = Workbook::open(m_layout, "");
  Worksheet& ws = book->active_sheet();
  for (int r : {1, kRows / 2, kRows}) ws.set_formula({r, 1}, "=ROW()*2");
  book->take_results(computed);
  for (int r : {1, kRows / 2, kRows}) {
    const Cell* c = ws.cell(r, 1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->value, std::to_string(2 * r)) << r;
  }
}

// A sheet of several megabytes, written with a namespace prefix, is read
// a piece at a time: rows on either side of the pieces' ends keep their
// values, inline strings and the shared formula that spans them all.
TEST_F(WorkbookTest, ALargePrefixedSheetIsReadWhole) {
  constexpr int kRows = 60000;
  std::string large = path("large.xlsx");
  {
    std::ifstream in(m_layout, std::ios::binary);
    ZipPackage package(std::string((std::istreambuf_iterator<char>(in)), {}));
    std::string sheet = "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>";
    for (int r = 1; r <= kRows; ++r) {
      std::string n = std::to_string(r);
      sheet += "<x:row r=\"" + n + "\"><x:c r=\"A" + n + "\"><x:v>" + n + "</x:v></x:c><x:c r=\"B" + n +
               "\" t=\"inlineStr\"><x:is><x:t>t" + n + "</x:t></x:is></x:c><x:c r=\"C" + n + "\">" +
               (r == 1 ? "<x:f t=\"shared\" ref=\"C1:C" + std::to_string(kRows) + "\" si=\"0\">A1*2</x:f>"
                       : std::string("<x:f t=\"shared\" si=\"0\"/>")) +
               "</x:c></x:row>";
    }
    sheet += "</x:sheetData></x:worksheet>";
    ASSERT_GT(sheet.size(), size_t{4} << 20);
    package.write("xl/worksheets/sheet1.xml", sheet);
    package.save(large);
  }
  auto book = Workbook::open(large, "");
  Worksheet& ws = book->active_sheet();
  ASSERT_EQ(ws.rows().size(), static_cast<size_t>(kRows));
  for (int r = 1; r <= kRows; ++r) {
    const Cell* a = ws.cell(r, 1);
    const Cell* b = ws.cell(r, 2);
    const Cell* c = ws.cell(r, 3);
    ASSERT_TRUE(a && b && c) << r;
    ASSERT_EQ(a->value, std::to_string(r));
    ASSERT_NE(b->inline_xml.str().find(">t" + std::to_string(r) + "<"), std::string::npos) << r;
    ASSERT_EQ(c->formula.str(), "A" + std::to_string(r) + "*2");
  }
  book->save_as(path("out.xlsx"));
  EXPECT_TRUE(dump_has(path("out.xlsx"), "明細!B" + std::to_string(kRows) + " s t" + std::to_string(kRows)));
}

TEST_F(WorkbookTest, RefusedValuesOfTheApplication) {
  auto book = Workbook::open(m_layout, "");
  Worksheet& ws = book->active_sheet();
  EXPECT_THROW(ws.set_border_line_style({{1, 1}, {1, 1}}, 4, 1), SheetError);
  EXPECT_THROW(ws.set_border_weight({{1, 1}, {1, 1}}, 7, 3), SheetError);
  EXPECT_THROW(ws.set_font_color_index({{1, 1}, {1, 1}}, 57), SheetError);
  EXPECT_THROW(ws.set_horizontal_alignment({{1, 1}, {1, 1}}, 99), SheetError);
  EXPECT_THROW(book->set_name("A1", ws, {{1, 1}, {1, 1}}), SheetError);
  EXPECT_THROW(book->set_name("two words", ws, {{1, 1}, {1, 1}}), SheetError);
  EXPECT_THROW(book->sheet(3), SheetError);
}

TEST_F(WorkbookTest, NotAWorkbookAndDamagedContainersAreRefused) {
  std::ofstream(path("text.lay")) << "just text";
  EXPECT_THROW(Workbook::open(path("text.lay"), ""), SheetError);
  EXPECT_THROW(Workbook::open(path("missing.lay"), ""), SheetError);
  // A compound file cut short, and one whose chains loop.
  tool("encrypt '" + m_layout + "' '" + path("enc.lay") + "' pw");
  std::ifstream in(path("enc.lay"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_THROW(decrypt_package(bytes.substr(0, 700), "pw"), SheetError);
  std::string looped = bytes;
  looped[512 + 4] = 1;  // the directory sector (1) chains to itself
  looped[512 + 5] = looped[512 + 6] = looped[512 + 7] = 0;
  EXPECT_THROW(read_compound_stream(looped, "EncryptionInfo"), SheetError);
  // The right password opens it; one flipped byte of the package fails
  // the integrity check.
  EXPECT_NO_THROW(decrypt_package(bytes, "pw"));
  std::string flipped = bytes;
  flipped[flipped.size() - 100] ^= 1;
  EXPECT_THROW(decrypt_package(flipped, "pw"), SheetError);
  try {
    decrypt_package(bytes, "PW");
    ADD_FAILURE();
  } catch (const SheetError& e) {
    EXPECT_EQ(e.kind(), SheetError::Kind::WrongPassword);
  }
}

// A cell type is one of the format's few names; another would be written
// back as it stands, quote and all.
TEST_F(WorkbookTest, ACellTypeTheFormatLacksIsRefused) {
  tool("layout '" + path("bad.xlsx") + "' 6 3 badtype");
  EXPECT_THROW(Workbook::open(path("bad.xlsx"), ""), SheetError);
}

TEST_F(WorkbookTest, PrintAreaPictureAndFormatsAreSavedWithTheSheet) {
  auto book = Workbook::open(m_layout, "");
  Worksheet& ws = book->active_sheet();
  ws.set_value({2, 2}, "12345");
  ws.set_value({4, 1}, "部品名");
  ws.set_border_line_style({{2, 1}, {5, 3}}, 9, 1);
  ws.set_interior_color_index({{4, 1}, {4, 1}}, 36);
  {
    // A red 40 x 20 picture on C4.
    namespace gdi = platform::gdi;
    HBITMAP bmp = gdi::create_bitmap(40, 20);
    HDC mem = gdi::create_compatible_dc(0);
    HGDIOBJ old = gdi::select_object(mem, bmp);
    RECT all{0, 0, 40, 20};
    HBRUSH red = gdi::create_solid_brush(gdi::rgb(220, 0, 0));
    gdi::fill_rect(mem, &all, red);
    gdi::select_object(mem, old);
    gdi::write_bitmap_png(bmp, path("red.png"));
    gdi::delete_object(red);
    gdi::delete_dc(mem);
    gdi::delete_object(bmp);
    ws.add_picture(path("red.png"), ws.left(3) + 4, ws.top(4) + 2, 40, 12);
    auto pics = ws.pictures();
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_NEAR(pics[0].left, ws.left(3) + 4, 0.01);
    EXPECT_NEAR(pics[0].top, ws.top(4) + 2, 0.01);
    EXPECT_NEAR(pics[0].width, 40, 0.01);
  }
  book->set_print_area(ws, "$A$1:$C$6");
  book->save_as(path("out.xlsx"));
  const std::string out = path("out.xlsx");
  EXPECT_TRUE(dump_has(out, "明細 printarea $A$1:$C$6"));
  EXPECT_TRUE(dump_has(out, "明細 orientation landscape"));  // the layout's page setup is kept
  EXPECT_TRUE(dump_has(out, "明細!B2 n 12345"));
  EXPECT_TRUE(dump_has(out, "明細!C5 border bottom thin"));
  EXPECT_TRUE(dump_has(out, "明細!A4 fill FFFFFF99"));  // colour index 36 of the standard palette
  // 4 and 2 points right of and below C4's corner, 40 x 12 points (12,700 EMU a point).
  EXPECT_TRUE(dump_has(out, "picture col=2 row=3 colOff=50800 rowOff=25400 cx=508000 cy=152400"));
}

}  // namespace
