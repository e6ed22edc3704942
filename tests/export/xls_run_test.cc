// Whole runs of Tabulo32XlsCreate on layouts made by openpyxl, each result
// read back by openpyxl.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>

#include "common/util/runtime/interrupt_dlg_box.h"
#include "export/run/messages.h"
#include "platform/gdi/blit.h"
#include "platform/sheet/workbook.h"
#include "platform/gdi/objects.h"
#include "platform/win/messages.h"
#include "platform/win/message_queue.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "tests/export/sheet_job_fixture.h"

namespace exporttest {
namespace {

namespace pw = platform::win;

using XlsRunTest = SheetJobTest;

// Sees the messages of the progress box's bar from the first pump of pass
// 1 on; `on` gets message 0 once when the watch begins.
class BarWatch {
 public:
  using OnMessage = std::function<void(HWND box, HWND bar, UINT message, WPARAM wp)>;
  explicit BarWatch(OnMessage on) : m_on(std::move(on)) {
    m_helper = pw::create_window({.class_name = "Helper", .proc = [this](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      if (m == pw::WM_APP) hook_bar();
      return pw::def_window_proc(h, m, wp, lp);
    }});
    // Taken by the first pump of pass 1, when the box is up.
    pw::post_message(m_helper, pw::WM_APP, 0, 0);
  }
  ~BarWatch() { pw::destroy_window(m_helper); }

 private:
  void hook_bar() {
    HWND box = pw::find_window(nullptr, "Excelへ転送");
    HWND bar = pw::get_dlg_item(box, yorb::runtime::kInterruptProgressId);
    ASSERT_NE(bar, 0u);
    m_on(box, bar, 0, 0);
    auto old = pw::get_window_proc(bar);
    pw::set_window_proc(bar, [this, box, old](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      m_on(box, h, m, wp);
      return old(h, m, wp, lp);
    });
  }
  OnMessage m_on;
  HWND m_helper;
};

TEST_F(XlsRunTest, PageModeOneMakesAPagePerRowBeyondThePages) {
  layout(50, 3);
  job_file({"DAT,3,2,10\t", "DAT,60,2,20\t", "DAT,120,2,30\t"});
  XlsJob j = job(1, 50, 3);
  run(j);
  EXPECT_TRUE(texts().empty());
  auto d = dump();
  EXPECT_TRUE(has(d, "明細 printarea $A$1:$C$150"));
  for (int page : {0, 1, 2}) {
    std::string top = std::to_string(page * 50 + 1);
    EXPECT_TRUE(has(d, "明細!A" + top + " s 見出し")) << page;
    EXPECT_TRUE(has(d, "明細!A" + top + " bold")) << page;
    EXPECT_TRUE(has(d, "明細 merge A" + top + ":B" + top)) << page;
    // The footer's formula moved with its page.
    EXPECT_TRUE(has(d, "明細!A" + std::to_string(page * 50 + 50) + " f =SUM(B" + std::to_string(page * 50 + 2) + ":B" +
                           std::to_string(page * 50 + 49) + ")"))
        << page;
    EXPECT_TRUE(has(d, "明細 height " + std::to_string(page * 50 + 7) + " 19")) << page;
  }
  EXPECT_EQ(count_prefix(d, "明細 merge "), 3u);
  EXPECT_TRUE(has(d, "明細!B3 n 10"));
  EXPECT_TRUE(has(d, "明細!B60 n 20"));
  EXPECT_TRUE(has(d, "明細!B120 n 30"));
  // What the job does not touch is kept.
  EXPECT_TRUE(has(d, "明細 width A 20"));
  EXPECT_TRUE(has(d, "明細 orientation landscape"));
  EXPECT_TRUE(has(d, "Other!A1 s keep"));
  // The job file and the intermediate workbook are gone; the layout stays.
  EXPECT_FALSE(exists(".txt"));
  EXPECT_FALSE(exists(".tmp"));
  EXPECT_TRUE(exists(".lay"));
}

// Each page keeps what its formulas meant: another sheet's cells stay put,
// the array formula's area and the shared formula's cells move with it.
TEST_F(XlsRunTest, PageCopiesKeepOtherSheetArrayAndSharedReferences) {
  layout(5, 6, "", "refs");
  job_file({"DAT,3,3,10\t", "DAT,8,3,20\t", "DAT,13,3,30\t"});
  XlsJob j = job(1, 5, 6);
  run(j);
  ASSERT_TRUE(texts().empty()) << texts()[0];
  auto d = dump();
  for (int page : {0, 1, 2}) {
    auto row = [&](int r) { return std::to_string(page * 5 + r); };
    EXPECT_TRUE(has(d, "明細!D" + row(3) + " f ='設定 表'!$B$1*C" + row(3))) << page;
    EXPECT_TRUE(has(d, "明細!E" + row(3) + " array E" + row(3) + " =SUM(B" + row(2) + ":B" + row(3) + "*2)")) << page;
    for (int r : {3, 4, 5}) EXPECT_TRUE(has(d, "明細!F" + row(r) + " f =B" + row(r) + "+1")) << page << "," << r;
  }
  for (const auto& line : d) EXPECT_EQ(line.find("#REF!"), std::string::npos) << line;
}

TEST_F(XlsRunTest, PageModeOneLeavesOutAPageThatRowsSkip) {
  layout(10, 2);
  job_file({"DAT,1,1,a\t", "DAT,35,1,b\t"});
  XlsJob j = job(1, 10, 2);
  run(j);
  auto d = dump();
  EXPECT_TRUE(has(d, "明細 printarea $A$1:$B$20"));
  EXPECT_TRUE(has(d, "明細!A11 s 見出し"));
  EXPECT_FALSE(has(d, "明細!A21 s 見出し"));
  EXPECT_TRUE(has(d, "明細!A35 s b"));
}

TEST_F(XlsRunTest, ExtraColumnsMoveWithThePagesButAreNotPrinted) {
  layout(5, 3);
  job_file({"DAT,1,1,x\t", "DAT,6,1,y\t"});
  XlsJob j = job(1, 5, 2);
  j.ExtraColumns = 1;
  run(j);
  auto d = dump();
  EXPECT_TRUE(has(d, "明細 printarea $A$1:$B$10"));
  EXPECT_TRUE(has(d, "明細!C3 s blk"));
  EXPECT_TRUE(has(d, "明細!C8 s blk"));
  EXPECT_FALSE(has(d, "明細!C13 s blk"));
}

TEST_F(XlsRunTest, PageModeZeroGrowsByDetailBlocks) {
  layout(10, 3);
  job_file({"DAT,3,2,1\t", "DAT,9,2,2\t", "DAT,12,2,3\t", "DAT,15,2,4\t"});
  XlsJob j = growing_job(10, 3, 2, 3);
  run(j);
  EXPECT_TRUE(texts().empty());
  auto d = dump();
  // Extent 17: two blocks of three rows went in front of the last block.
  EXPECT_TRUE(has(d, "明細 printarea $A$1:$C$17"));
  EXPECT_TRUE(has(d, "明細!A1 s 見出し"));
  EXPECT_TRUE(has(d, "明細!A16 f =SUM(B2:B15)"));
  for (int row : {3, 8, 11}) {
    EXPECT_TRUE(has(d, "明細!C" + std::to_string(row) + " s blk")) << row;
    EXPECT_TRUE(has(d, "明細!B" + std::to_string(row) + " fill FFFFFF00")) << row;
  }
  EXPECT_EQ(count_prefix(d, "明細 merge "), 1u);
  EXPECT_TRUE(has(d, "明細!B15 n 4"));
}

// Three detail blocks, worked out by hand as the application does it:
// the page copy (+10 rows), each block's two rows inserted at row 19 of
// columns A to C (references there and below move down, column D's do
// not) with the first detail block pasted into them (+16 rows), then the
// template's rows deleted (references into them become #REF!, those
// below move up 10).
TEST_F(XlsRunTest, DetailBlocksEndAsIfInsertedOneByOne) {
  namespace sheet = platform::sheet;
  layout(10, 3);
  {
    // Formulas in the first detail block (rows 3 and 4) pointing above,
    // into and below the insertion row, relative and absolute.
    auto book = sheet::Workbook::open(file(".lay"), "");
    auto& ws = book->active_sheet();
    ws.set_formula({3, 3}, "=B3*2+$B$1+B2+A9+$A$19+D30");
    ws.set_formula({4, 3}, "=C3+B4+$C$20");
    book->save_as(file(".lay"));
  }
  job_file({"DAT,1,4,a\t", "DAT,11,4,b\t", "DAT,13,4,c\t", "DAT,15,4,d\t"});
  XlsJob j = growing_job(10, 3, 2, 2);
  run(j);
  ASSERT_TRUE(texts().empty());
  const std::map<std::string, std::string> expected = {
      {"C3", "B3*2+#REF!+B2+A15+$A$15+D40"},  {"C4", "C3+B4+$C$16"},
      {"C9", "B9*2+#REF!+B8+A15+$A$15+D46"},  {"C10", "C9+B10+$C$16"},
      {"C11", "B11*2+#REF!+B8+A17+$A$15+D46"}, {"C12", "C11+B12+$C$16"},
      {"C13", "B13*2+#REF!+B8+A19+$A$15+D46"}, {"C14", "C13+B14+$C$16"},
      {"A16", "SUM(B2:B15)"},
  };
  auto result = sheet::Workbook::open(file(".xlsx"), "");
  std::map<std::string, std::string> got;
  for (const auto& [r, row] : result->active_sheet().rows())
    for (const auto& [c, cell] : row.cells)
      if (cell.has_formula) got[sheet::cell_name({r, c})] = cell.formula;
  EXPECT_EQ(got, expected);
}

TEST_F(XlsRunTest, RowsWithinOnePageGiveOnePageInBothModes) {
  for (uint8_t mode : {0, 1}) {
    layout(10, 2);
    job_file({"DAT,2,1,x\t", "DAT,10,1,y\t"});
    XlsJob j = job(mode, 10, 2);
    j.HeaderRows = 2;
    j.BlockRows = 4;
    run(j);
    auto d = dump();
    EXPECT_EQ(count_prefix(d, "明細 merge "), 1u) << int(mode);
    EXPECT_FALSE(has(d, "明細!A11 s 見出し")) << int(mode);
    EXPECT_TRUE(has(d, "明細 printarea $A$1:$B$10")) << int(mode);
  }
}

// A 2 x 2 PNG written by the drawing layer.
std::string write_png(const std::string& path) {
  HBITMAP bmp = platform::gdi::create_bitmap(2, 2);
  platform::gdi::write_bitmap_png(bmp, path);
  platform::gdi::delete_object(bmp);
  return path;
}

TEST_F(XlsRunTest, FormatAndValueRecordsReachTheCells) {
  layout(6, 4);
  write_png(native("C:\\JOB\\a,b.png").string());
  job_file({
      "DAT,1,3,head\t",
      "MRG,4,1,5,2,ignored\t",
      "CBO,2,1,3,2,9\t",        // bottom edge of A2:B3
      "CBS,99,99,99,99,-4115\t",  // positions not used
      "CBW,0,0,0,0,-4138\t",
      "CBO,2,4,2,4,7\t",
      "CBW,1,1,1,1,4\t",         // a weight alone draws a continuous line
      "CNR,2,1,3,2,区域\t",
      "CNA,6,4,合計欄\t",
      "CFO,2,3,3\t",
      "CIN,2,4,6\t",
      "CFM,6,4,=SUM(B2:B5)\t",
      "CHA,2,2,-4108\t",
      "CHA,3,3,-4131\t",         // left
      "CHA,4,3,-4152\t",         // right
      "CBO,5,3,5,4,8\t",         // top edge of C5:D5
      "CBS,0,0,0,0,1\t",
      "CBO,3,4,4,4,10\t",        // right edge of D3:D4
      "CBW,0,0,0,0,-4138\t",
      "IMG,3,4,200,100,C:\\JOB\\a,b.png\t",  // larger than D3 both ways
      "FMT,3,4,G/標準\t",
      "FMT,4,4,#,##0.00\t",
      "IMG,2,3,40,30,C:\\JOB\\a,b.png\t",
      "IMG,1,1,10,5,C:\\JOB\\a,b.png\t",
      "DAT,3,2,A,B\t",
      "DAT,4,3,0012\t",
      "DAT,2,3,123\t",            // C2 is formatted as text
      "DAT,5,3,-4.50\t",
      "DAT,5,4,=1+2\t",
      "DAT,6,1,1e5\t",
      "XYZ,1,1,nothing\t",
      "dat,1,2,lower case\t",
  });
  XlsJob j = job(1, 6, 4);
  run(j);
  ASSERT_TRUE(texts().empty()) << texts()[0];
  auto d = dump();
  EXPECT_TRUE(has(d, "明細 merge A4:B5"));
  EXPECT_TRUE(has(d, "明細!A3 border bottom mediumDashed"));
  EXPECT_TRUE(has(d, "明細!B3 border bottom mediumDashed"));
  EXPECT_FALSE(has(d, "明細!A2 border bottom mediumDashed"));
  EXPECT_TRUE(has(d, "明細!D2 border left thick"));
  EXPECT_TRUE(has(d, "name 区域 明細!$A$2:$B$3"));
  EXPECT_TRUE(has(d, "name 合計欄 明細!$D$6"));
  EXPECT_TRUE(has(d, "明細!C2 font FFFF0000"));
  EXPECT_TRUE(has(d, "明細!D2 fill FFFFFF00"));
  EXPECT_TRUE(has(d, "明細!D6 f =SUM(B2:B5)"));
  EXPECT_TRUE(has(d, "明細!B2 align center"));
  EXPECT_TRUE(has(d, "明細!C3 align left"));
  EXPECT_TRUE(has(d, "明細!C4 align right"));
  EXPECT_TRUE(has(d, "明細!C5 border top thin"));
  EXPECT_TRUE(has(d, "明細!D5 border top thin"));
  EXPECT_FALSE(has(d, "明細!C5 border bottom thin"));
  EXPECT_TRUE(has(d, "明細!D3 border right medium"));
  EXPECT_TRUE(has(d, "明細!D4 border right medium"));
  EXPECT_FALSE(has(d, "明細!D3 border left medium"));
  EXPECT_FALSE(has(d, "明細!D3 numfmt G/標準"));
  EXPECT_TRUE(has(d, "明細!D4 numfmt #,##0.00"));
  EXPECT_TRUE(has(d, "明細!B3 s A,B"));
  EXPECT_TRUE(has(d, "明細!C4 n 12"));
  EXPECT_TRUE(has(d, "明細!C2 s 123"));
  EXPECT_TRUE(has(d, "明細!C5 n -4.5"));
  EXPECT_TRUE(has(d, "明細!D5 s =1+2"));
  EXPECT_TRUE(has(d, "明細!A6 n 100000"));  // read as typed: an exponent
  EXPECT_TRUE(has(d, "明細!C1 s head"));
  EXPECT_FALSE(has(d, "明細!B1 s lower case"));
  // C2 is 48 x 14 points: the 40-point width is centred, the height fitted
  // one point inside. A1 is 105 x 13: both centred.
  EXPECT_TRUE(has(d, "picture col=2 row=1 colOff=50800 rowOff=12700 cx=508000 cy=177800"));
  EXPECT_TRUE(has(d, "picture col=0 row=0 colOff=603250 rowOff=50800 cx=127000 cy=63500"));
  // D3 is 48 x 15 points: the larger picture takes the cell's size, its
  // corner one point inside the cell's.
  EXPECT_TRUE(has(d, "picture col=3 row=2 colOff=12700 rowOff=12700 cx=609600 cy=190500"));
  EXPECT_EQ(count_prefix(d, "media xl/media/image"), 3u);
}

// The layout opens on its second sheet: the pages and the values go there
// (the active sheet), the formats to the first worksheet (Worksheets.Item 1).
TEST_F(XlsRunTest, ValuesGoToTheActiveSheetAndFormatsToTheFirst) {
  layout(5, 2, "", "second");
  job_file({"DAT,2,1,val\t", "DAT,7,1,p2\t", "CFO,2,2,3\t"});
  XlsJob j = job(1, 5, 2);
  run(j);
  ASSERT_TRUE(texts().empty()) << texts()[0];
  auto d = dump();
  EXPECT_TRUE(has(d, "明細!A2 s val"));
  EXPECT_TRUE(has(d, "明細!A7 s p2"));
  EXPECT_TRUE(has(d, "明細!A6 s 見出し"));
  EXPECT_FALSE(has(d, "Front!A2 s val"));
  EXPECT_TRUE(has(d, "Front!B2 font FFFF0000"));
  EXPECT_FALSE(has(d, "明細!B2 font FFFF0000"));
  EXPECT_TRUE(has(d, "明細 printarea $A$1:$B$10"));
}

// Three passes, each moving the bar by every line and its CR LF: the bar
// ends at its maximum, three times the file's size.
TEST_F(XlsRunTest, ProgressMovesByEachLineInEveryPass) {
  layout(5, 2);
  job_file({"DAT,1,1,x\t", "DAT,2,1,部品\t", "CFO,1,1,3\t", "XYZ,1,1,other tag\t"});
  const auto size = static_cast<uint64_t>(stdfs::file_size(file(".txt")));
  XlsJob j = job(1, 5, 2);
  LRESULT maximum = -1;
  uint64_t moved = 0;
  {
    BarWatch watch([&](HWND, HWND bar, UINT m, WPARAM wp) {
      if (m == 0) maximum = pw::send_message(bar, pw::PBM_GETRANGE, 0, 0);
      if (m == pw::PBM_DELTAPOS) moved += wp;
    });
    run(j);
  }
  ASSERT_TRUE(texts().empty()) << texts()[0];
  EXPECT_EQ(maximum, static_cast<LRESULT>(3 * size));
  EXPECT_EQ(moved, 3 * size);
}

TEST_F(XlsRunTest, ColourIndexesGoThroughTheLayoutsOwnPalette) {
  layout(3, 2, "", "palette");
  job_file({"DAT,1,1,x\t", "DAT,4,1,y\t", "CFO,2,1,3\t", "CIN,2,2,3\t", "CIN,3,2,-4142\t", "CIN,6,2,0\t"});
  XlsJob j = job(1, 3, 2);
  run(j);
  ASSERT_TRUE(texts().empty()) << texts()[0];
  auto d = dump();
  EXPECT_FALSE(has(d, "明細!B6 fill FFFFFF00"));  // 0 clears it like none
  EXPECT_TRUE(has(d, "明細!A2 font FF123456"));
  EXPECT_TRUE(has(d, "明細!B2 fill FF123456"));
  EXPECT_FALSE(has(d, "明細!B3 fill FFFFFF00"));  // none instead of the template's yellow
}

TEST_F(XlsRunTest, EncryptedLayoutOpensWithThePasswordSetting) {
  layout(5, 2, "Layout-Pass");
  job_file({"DAT,2,1,暗号\t"});
  platform::settings::set_override("XlsLayoutPassword", "Layout-Pass");
  XlsJob j = job(1, 5, 2);
  run(j);
  EXPECT_TRUE(texts().empty());
  EXPECT_TRUE(has(dump(), "明細!A2 s 暗号"));
}

// The settings file is UTF-8, and so is a Japanese password in it.
TEST_F(XlsRunTest, AJapanesePasswordIsReadFromTheSettingsAsUtf8) {
  const std::string password = platform::codepage::to_utf8("帳票パス");
  layout(5, 2, password);
  job_file({"DAT,2,1,暗号\t"});
  platform::settings::set_override("XlsLayoutPassword", password);
  XlsJob j = job(1, 5, 2);
  run(j);
  EXPECT_TRUE(texts().empty()) << texts()[0];
  EXPECT_TRUE(has(dump(), "明細!A2 s 暗号"));
}

TEST_F(XlsRunTest, EncryptedLayoutRefusesAWrongOrMissingPassword) {
  layout(5, 2, "Layout-Pass");  // slow to make: made once
  for (const char* password : {"wrong", ""}) {
    job_file({"DAT,2,1,x\t"});
    platform::settings::set_override("XlsLayoutPassword", password);
    XlsJob j = job(1, 5, 2);
    size_t before = texts().size();
    run(j);
    ASSERT_EQ(texts().size(), before + 1) << password;
    EXPECT_EQ(texts().back(), "ファイル[" + m_base + ".lay]を、\nオープン出来ません。\nパスワードが正しくありません。");
    EXPECT_FALSE(exists(".xlsx"));
    EXPECT_TRUE(exists(".txt"));
  }
}

TEST_F(XlsRunTest, ShapesOutsideTheFormatAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    uint32_t page_rows, columns, block_rows;
    uint8_t mode;
    const char* message;
  };
  const Case cases[] = {
      {65536, 3, 1, 1, "行数(1Page)オーバー"},
      {10, 256, 1, 1, "桁数オーバー"},
      {0, 3, 1, 1, "行数(1Page)が０です。"},
      {10, 0, 1, 1, "桁数が０です。"},
      {10, 3, 0, 0, "明細ブロックの行数(BlockRows)が０です。"},
  };
  layout(10, 3);
  job_file({"DAT,1,1,x\t"});
  for (const auto& c : cases) {
    XlsJob j = job(c.mode, c.page_rows, c.columns);
    j.BlockRows = c.block_rows;
    size_t before = texts().size();
    run(j);
    ASSERT_EQ(texts().size(), before + 1);
    EXPECT_EQ(texts().back(), c.message);
    EXPECT_EQ(m_boxes.shown().back().caption, "テスト");
    EXPECT_FALSE(exists(".xlsx"));
    EXPECT_FALSE(exists(".tmp"));
    EXPECT_TRUE(exists(".txt"));
  }
}

TEST_F(XlsRunTest, MalformedJobLinesAreRefusedWithTheirLine) {
  struct Case {
    std::vector<std::string> lines;
    bool ended;
    std::string fault;
  };
  const std::vector<Case> cases = {
      {{"DAT,1,1,ok\t", "DAT,2,1,no tab"}, true, "2行目: TABがありません。"},
      {{"DAT,1\t"}, true, "1行目: カンマが足りません。"},
      {{"MRG,1,1,2\t"}, true, "1行目: カンマが足りません。"},
      {{"DAT,1,703,x\t"}, true, "1行目: 列番号は1～702です。"},
      {{"DAT,1,0,x\t"}, true, "1行目: 列番号は1～702です。"},
      {{"MRG,1,1,2,800,x\t"}, true, "1行目: 列番号は1～702です。"},
      {{"DAT,0,1,x\t"}, true, "1行目: 行番号が範囲外です。"},
      {{"DAT,1e12,1,x\t"}, true, "1行目: 数値が範囲外です。"},
      {{"IMG,1,1,40,a.png\t"}, true, "1行目: IMGの幅、高さ、ファイル名が正しくありません。"},
      {{"CBS,1,1,1,1,1\t"}, true, "1行目: CBOより前にCBSがあります。"},
      {{"DAT,1,1,x\t", "CBW,1,1,1,1,2\t"}, true, "2行目: CBOより前にCBWがあります。"},
      {{"DAT,1,1,x\t", "DAT,2,1,y\t"}, false, "2行目: 行末(CR LF)がありません。"},
      {{"DAT,1,1," + std::string(70000, 'x') + "\t"}, true, "1行目: 行が長すぎます。"},
      // What the application refuses to put into a cell or a name.
      {{"DAT,1,1,x\t", "CFM,2,1,=SUM(A1\t"}, true, "2行目: 数式[=SUM(A1]が正しくありません。"},
      {{"CFM,2,1,=\"a\t"}, true, "1行目: 数式[=\"a]が正しくありません。"},
      {{"CFM,2,1,=1+\t"}, true, "1行目: 数式[=1+]が正しくありません。"},
      // Another workbook's cells: the file links them through a part of
      // its own, never in the formula's text.
      {{"CFM,2,1,=[Book2.xlsx]Sheet1!A1\t"}, true, "1行目: 数式[=[Book2.xlsx]Sheet1!A1]は他のブックを参照するため使えません。"},
      {{"CFM,2,1,=SUM('C:\\帳票\\[単価.xlsx]表'!B2:B9)\t"}, true,
       "1行目: 数式[=SUM('C:\\帳票\\[単価.xlsx]表'!B2:B9)]は他のブックを参照するため使えません。"},
      {{"CFM,2,1,=[1]Sheet1!$A$1*2\t"}, true, "1行目: 数式[=[1]Sheet1!$A$1*2]は他のブックを参照するため使えません。"},
      {{"CNA,1,1,Print_Area\t"}, true, "1行目: 名前[Print_Area]は使えません。"},
      {{"CNR,1,1,2,2,_xlnm.Criteria\t"}, true, "1行目: 名前[_xlnm.Criteria]は使えません。"},
      {{"CNA,1,1,TRUE\t"}, true, "1行目: 名前[TRUE]は使えません。"},
      {{"DAT,1,1," + std::string(32768, 'x') + "\t"}, true, "1行目: 文字列が32,767文字を超えます。"},
  };
  layout(5, 2);
  for (const auto& c : cases) {
    job_file(c.lines, c.ended);
    XlsJob j = job(1, 5, 2);
    size_t before = texts().size();
    run(j);
    ASSERT_EQ(texts().size(), before + 1) << c.fault;
    EXPECT_EQ(texts().back(), "ファイル[" + m_base + ".txt]の" + c.fault);
    EXPECT_FALSE(exists(".xlsx"));
    EXPECT_FALSE(exists(".tmp"));
  }
}

// A value or formula into part of an array formula of several cells, on
// any page, is refused with its line as the application refuses it; cells
// beside it take theirs.
TEST_F(XlsRunTest, PartOfAnArrayFormulaIsRefused) {
  layout(5, 6, "", "noformula array");
  for (const std::string line : {"DAT,4,5,9\t", "DAT,3,5,9\t", "DAT,9,5,9\t", "CFM,4,5,=1\t"}) {
    job_file({"DAT,5,5,1\t", "DAT,8,4,1\t", line});
    XlsJob j = job(1, 5, 6);
    size_t before = texts().size();
    run(j);
    ASSERT_EQ(texts().size(), before + 1) << line;
    EXPECT_EQ(texts().back(), "ファイル[" + m_base + ".txt]の処理中にエラーが発生しました。\n3行目: 配列の一部を変更することはできません。") << line;
    EXPECT_FALSE(exists(".xlsx"));
  }
  job_file({"DAT,5,5,1\t", "DAT,8,4,1\t", "DAT,10,5,2\t"});
  XlsJob j = job(1, 5, 6);
  size_t before = texts().size();
  run(j);
  ASSERT_EQ(texts().size(), before);
  auto d = dump();
  EXPECT_TRUE(has(d, "明細!E3 array E3:E4 =B3:B4*2"));
  EXPECT_TRUE(has(d, "明細!E8 array E8:E9 =B8:B9*2"));
  EXPECT_TRUE(has(d, "明細!E5 n 1"));
  EXPECT_TRUE(has(d, "明細!E10 n 2"));
}

// A border for whole columns becomes the columns' format, so the cells a
// value later makes there show it; a range that large otherwise is refused.
TEST_F(XlsRunTest, WholeColumnFormatsMakeNoCells) {
  layout(5, 3);
  job_file({"CBO,1,1,1048576,702,12\t", "CBS,1,1,1,1,1\t", "DAT,1,1,x\t", "DAT,4,5,y\t"});
  XlsJob j = job(1, 5, 3);
  run(j);
  ASSERT_TRUE(texts().empty()) << texts()[0];
  auto d = dump();
  EXPECT_TRUE(has(d, "明細!E4 s y"));
  EXPECT_TRUE(has(d, "明細!E4 border top thin"));
  EXPECT_TRUE(has(d, "明細!E4 border bottom thin"));
  EXPECT_TRUE(has(d, "明細!C3 border top thin"));  // a cell that was there

  job_file({"DAT,1,1,x\t", "CBO,1,1,2000,702,12\t", "CBS,1,1,1,1,1\t"});
  run(j);
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0], "ファイル[" + m_base + ".txt]の処理中にエラーが発生しました。\n3行目: 範囲[A1:ZZ1999]が大きすぎます。");
  EXPECT_FALSE(exists(".tmp"));
}

// The longest text a cell holds goes in whole.
TEST_F(XlsRunTest, ATextOfTheCellLimitIsWritten) {
  layout(3, 2);
  job_file({"DAT,2,2," + std::string(32767, 'x') + "\t"});
  XlsJob j = job(1, 3, 2);
  run(j);
  ASSERT_TRUE(texts().empty()) << texts()[0];
  EXPECT_TRUE(has(dump(), "明細!B2 s " + std::string(32767, 'x')));
}

// Layouts no office program writes, and files that are no files: refused
// with a message, in bounded time and memory, and nothing left behind.
TEST_F(XlsRunTest, HostileLayoutsAreRefused) {
  struct Case {
    const char* options;
    const char* reason;
  };
  const Case cases[] = {
      {"dtd", "ブックの部品[xl/worksheets/sheet1.xml]にDTDがあります。"},
      {"claim4g", "ブックの部品[xl/worksheets/sheet1.xml]が大きすぎます。"},
  };
  for (const auto& c : cases) {
    layout(5, 2, "", c.options);
    job_file({"DAT,1,1,x\t"});
    XlsJob j = job(1, 5, 2);
    size_t before = texts().size();
    run(j);
    ASSERT_EQ(texts().size(), before + 1) << c.options;
    EXPECT_EQ(texts().back(), "ファイル[" + m_base + ".lay]を、\nオープン出来ません。\n" + c.reason);
    EXPECT_FALSE(exists(".xlsx"));
    EXPECT_FALSE(exists(".tmp"));
  }
  // A FIFO without a writer as the layout.
  stdfs::remove(file(".lay"));
  ASSERT_EQ(mkfifo(file(".lay").c_str(), 0600), 0);
  XlsJob j = job(1, 5, 2);
  run(j);
  ASSERT_FALSE(texts().empty());
  EXPECT_EQ(texts().back(), "ファイル[" + m_base + ".lay]を、\nオープン出来ません。\nファイル[" + file(".lay") +
                                "]は通常のファイルではありません。");
}

TEST_F(XlsRunTest, AFifoAsPictureIsRefusedAndNoIntermediateIsLeft) {
  layout(5, 2);
  ASSERT_EQ(mkfifo(native("C:\\JOB\\pic.png").c_str(), 0600), 0);
  job_file({"DAT,1,1,x\t", "IMG,2,1,10,10,C:\\JOB\\pic.png\t"});
  XlsJob j = job(1, 5, 2);
  run(j);
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0], "ファイル[" + m_base + ".txt]の処理中にエラーが発生しました。\n2行目: 図[" +
                            native("C:\\JOB\\pic.png").string() + "]を挿入出来ません。");
  EXPECT_FALSE(exists(".xlsx"));
  EXPECT_FALSE(exists(".tmp"));
  EXPECT_TRUE(exists(".txt"));
}

// A worksheet whose elements carry a namespace prefix is the same sheet.
TEST_F(XlsRunTest, PrefixedWorksheetsAreReadAndWritten) {
  layout(5, 2, "", "prefixed");
  job_file({"DAT,2,2,1,234\t", "DAT,7,1,y\t"});
  XlsJob j = job(1, 5, 2);
  run(j);
  ASSERT_TRUE(texts().empty()) << texts()[0];
  auto d = dump();
  EXPECT_TRUE(has(d, "明細!B2 n 1234"));
  EXPECT_TRUE(has(d, "明細!A6 s 見出し"));
  EXPECT_TRUE(has(d, "明細!A7 s y"));
}

TEST_F(XlsRunTest, MissingJobFileAndLayoutAreReported) {
  XlsJob j = job(1, 5, 2);
  run(j);
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0], "ファイル[" + m_base + ".lay]を、\nオープン出来ません。");
  layout(5, 2);
  run(j);
  ASSERT_EQ(texts().size(), 2u);
  EXPECT_EQ(texts()[1], "ファイル[" + m_base + ".txt]を、\nオープン出来ません。");
}

TEST_F(XlsRunTest, FieldsWithoutTheirNulAreReadBounded) {
  layout(5, 2);
  job_file({"DAT,1,1,x\t"});
  XlsJob j = job(1, 5, 2);
  // The bytes after BasePath (Extension) must not become part of the name.
  std::memset(j.Extension, 'Z', sizeof j.Extension);
  std::memset(j.MacroName, 'M', sizeof j.MacroName);
  run(j);
  EXPECT_TRUE(texts().empty());
  EXPECT_TRUE(exists(".xlsx"));
}

TEST_F(XlsRunTest, AnOldResultIsReplacedWholeAndAFailedSaveKeepsIt) {
  layout(5, 2);
  std::ofstream(file(".xlsx")) << "old";
  // A folder where the intermediate workbook goes: the run stops there and
  // the old result is untouched.
  stdfs::create_directories(file(".tmp") + "/x");
  job_file({"DAT,1,1,new\t"});
  XlsJob j = job(1, 5, 2);
  run(j);
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0], "DeleteFile Fault 1(" + m_base + ".tmp)");
  std::ifstream in(file(".xlsx"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  stdfs::remove_all(file(".tmp"));
  run(j);
  EXPECT_TRUE(has(dump(), "明細!A1 s new"));
}

// The result's save itself fails: the temporary names the writer makes
// beside it (".NAME.xlsx.XXXXXX.XXXXXX") are one character too long for
// the file system, those of the intermediate (".tmp") are not. The old
// result is still there, unchanged, and no intermediate is left.
TEST_F(XlsRunTest, AFailedSaveOfTheResultKeepsTheOldOne) {
  m_base = "C:\\JOB\\" + std::string(255 - 19, 'n');
  layout(5, 2);
  std::ofstream(file(".xlsx")) << "old";
  job_file({"DAT,1,1,new\t"});
  XlsJob j = job(1, 5, 2);
  run(j);
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0].rfind("ファイル[" + m_base + ".xlsx]を、\n保存出来ません。", 0), 0u) << texts()[0];
  std::ifstream in(file(".xlsx"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  EXPECT_FALSE(exists(".tmp"));
  EXPECT_TRUE(exists(".txt"));
}

TEST_F(XlsRunTest, CancelInPassOneKeepsThePagesMadeAndAllValues) {
  layout(5, 2);
  job_file({"DAT,1,1,p1\t", "DAT,6,1,p2\t", "DAT,11,1,p3\t", "DAT,16,1,p4\t"});
  XlsJob j = job(1, 5, 2);
  {
    // Cancel is clicked once the bar has moved twice.
    int lines = 2;
    BarWatch watch([&](HWND box, HWND, UINT m, WPARAM) {
      if (m == pw::PBM_DELTAPOS && --lines == 0) pw::post_message(box, pw::WM_COMMAND, yorb::runtime::kInterruptCancelId, 0);
    });
    run(j);
  }
  EXPECT_TRUE(texts().empty());
  auto d = dump();
  EXPECT_TRUE(has(d, "明細 printarea $A$1:$B$10"));
  EXPECT_TRUE(has(d, "明細!A6 s p2"));
  EXPECT_TRUE(has(d, "明細!A16 s p4"));  // values beyond the pages still land
  EXPECT_FALSE(has(d, "明細 merge A11:B11"));
}

TEST_F(XlsRunTest, StartWithoutLayoutOpensTheExistingResultWithAnArgumentList) {
  auto root = fake_desktop();
  layout(5, 2);
  // A name a shell would take apart.
  m_base = "C:\\JOB\\a b;$(touch x)";
  std::ofstream(file(".xlsx")) << "PK\x03\x04";
  XlsJob j = job(1, 5, 2);
  j.UseLayout = 0;
  j.StartExcel = 1;
  run(j);
  EXPECT_TRUE(texts().empty());
  std::string rec = wait_record(root, 2);
  EXPECT_EQ(rec, "sheet " + file(".xlsx") + "\nPK\x03\x04\n");
  EXPECT_FALSE(stdfs::exists(m_drives.root() / "x"));
}

TEST_F(XlsRunTest, StartFailuresEndTheRunWithTheirMessages) {
  fake_desktop("/nowhere/sheet");
  XlsJob j = job(1, 5, 2);
  j.UseLayout = 0;
  j.StartExcel = 1;
  j.PrintAfter = 1;
  auto printout = default_printer();
  run(j);
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0], "指定されたファイルが見つかりません。");
  EXPECT_EQ(m_boxes.shown()[0].caption, "/nowhere/sheet " + file(".xlsx"));
  EXPECT_TRUE(stdfs::is_empty(printout));
}

TEST_F(XlsRunTest, PreviewShowsAndPrintPrintsThePrintAreaAsPdf) {
  auto root = fake_desktop();
  layout(5, 2);
  job_file({"DAT,1,1,x\t", "DAT,7,2,12345\t"});
  XlsJob j = job(1, 5, 2);
  j.PreviewAfter = 1;
  j.PrintAfter = 1;
  j.SheetNo = 1;
  std::snprintf(j.MacroName, sizeof j.MacroName, "Module1.Print");
  auto printout = default_printer();
  run(j);
  // The preview ran its viewer on a PDF and waited for it.
  std::string rec = wait_record(root, 2);
  EXPECT_EQ(rec.rfind("viewer ", 0), 0u) << rec;
  EXPECT_NE(rec.find(".pdf\n%PDF\n"), std::string::npos) << rec;
  // The print went to the default printer's port as one PDF.
  std::vector<stdfs::path> jobs(stdfs::directory_iterator(printout), {});
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].extension(), ".pdf");
  std::ifstream pdf(jobs[0], std::ios::binary);
  std::string head(4, '\0');
  pdf.read(head.data(), 4);
  EXPECT_EQ(head, "%PDF");
  // The macro is not run, and the user is told.
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0], "マクロ[Module1.Print]は実行しません。\n印刷を続けます。");
}

// The office program computes formula results before the save, and only
// then: a build whose workbook has no formula pays no start of it. The
// stand-in notes each start and fails, so the result is saved uncomputed.
TEST_F(XlsRunTest, OnlyAWorkbookWithFormulasStartsTheOfficeProgram) {
  const stdfs::path bin = m_drives.root() / "bin", record = m_drives.root() / "office-starts";
  stdfs::create_directories(bin);
  std::ofstream(bin / "soffice") << "#!/bin/sh\necho started >> '" << record.string() << "'\nexit 1\n";
  chmod((bin / "soffice").c_str(), 0755);
  const char* path = std::getenv("PATH");
  set_env("PATH", bin.string() + ":" + (path ? path : "/usr/bin:/bin"));
  auto starts = [&] {
    std::ifstream in(record);
    return std::count(std::istreambuf_iterator<char>(in), {}, '\n');
  };
  for (bool formulas : {false, true}) {
    layout(5, 2, "", formulas ? "" : "noformula");
    job_file({"DAT,1,1,x\t", "DAT,7,2,12345\t"});
    XlsJob j = job(1, 5, 2);
    run(j);
    EXPECT_TRUE(exists(".xlsx"));
    EXPECT_EQ(starts(), formulas ? 1 : 0) << (formulas ? "SUM footers" : "no formula");
  }
  // The failed calculation is told: the results are missing.
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0], yorb::tabulo::msg::kResultsMissing);
}

// Without the office program the result is still saved, with the user
// told; no result of the layout survives in it.
TEST_F(XlsRunTest, WithoutTheOfficeProgramTheMissingResultsAreTold) {
  const stdfs::path bin = m_drives.root() / "empty-bin";
  stdfs::create_directories(bin);
  set_env("PATH", bin.string());
  // The invoice's formula on its other sheet never moves, so only the
  // dropping of saved results keeps its 999 out.
  run_tool("invoice '" + file(".lay") + "'");
  run_tool("stale '" + file(".lay") + "'");
  job_file({"DAT,4,2,10\t", "DAT,4,3,1200\t"});
  XlsJob j = job(1, 12, 4);
  run(j);
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0], yorb::tabulo::msg::kResultsMissing);
  EXPECT_TRUE(has(dump(), "設定!B2 f =SUM(請求書!C:C)"));
  std::string values = run_tool("values '" + file(".xlsx") + "'");
  EXPECT_EQ(values.find("999"), std::string::npos) << values;
  EXPECT_FALSE(exists(".txt"));
}

// Cancel while the office program calculates stops it; the old result and
// the job file stay, and its temporary folder is gone.
TEST_F(XlsRunTest, CancelDuringTheCalculationKeepsTheOldResult) {
  const stdfs::path bin = m_drives.root() / "bin", started = m_drives.root() / "office-started";
  stdfs::create_directories(bin);
  std::ofstream(bin / "soffice") << "#!/bin/sh\nmkdir \"$TMPDIR/lu1.tmp\"\necho \"$TMPDIR\" > '" << started.string()
                                 << "'\nexec sleep 60\n";
  chmod((bin / "soffice").c_str(), 0755);
  const char* path = std::getenv("PATH");
  set_env("PATH", bin.string() + ":" + (path ? path : "/usr/bin:/bin"));
  layout(5, 2);
  job_file({"DAT,1,1,x\t", "DAT,2,2,12345\t"});
  std::ofstream(file(".xlsx")) << "old";
  XlsJob j = job(1, 5, 2);
  // Cancel is clicked once the program has started.
  HWND helper = pw::create_window({.class_name = "Helper", .proc = [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == pw::WM_TIMER && stdfs::exists(started)) {
      pw::kill_timer(h, 1);
      pw::post_message(pw::find_window(nullptr, "Excelへ転送"), pw::WM_COMMAND, yorb::runtime::kInterruptCancelId, 0);
    }
    return pw::def_window_proc(h, m, wp, lp);
  }});
  pw::set_timer(helper, 1, 20);
  platform::proc::SystemClock clock;
  const uint64_t start = clock.monotonic_ms();
  run(j);
  pw::destroy_window(helper);
  EXPECT_LT(clock.monotonic_ms() - start, 30000u);
  EXPECT_TRUE(texts().empty()) << texts()[0];
  std::ifstream in(file(".xlsx"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  EXPECT_FALSE(exists(".tmp"));
  EXPECT_TRUE(exists(".txt"));
  std::ifstream said(started);
  std::string temp;
  std::getline(said, temp);
  ASSERT_FALSE(temp.empty());
  EXPECT_FALSE(stdfs::exists(temp)) << temp;
}

// Values past a double's range stay text, as the office program keeps
// them: openpyxl opens the result and reads them as they were given.
TEST_F(XlsRunTest, NumbersPastTheRangeOfADoubleStayText) {
  layout(5, 2, "", "noformula");  // B1 is merged: the texts go to column E
  const std::string digits = "1" + std::string(399, '0');
  const std::vector<std::string> extreme = {"1E400", "-1E400",  "1E400%", "\\1E400", digits,    "-" + digits,
                                            "1.8E308", "(1E400)", "inf",   "nan",       "Infinity", "1e999999"};
  std::vector<std::string> lines;
  for (size_t i = 0; i < extreme.size(); ++i) lines.push_back("DAT," + std::to_string(i + 1) + ",5," + extreme[i] + "\t");
  lines.push_back("DAT,1,4,1.7976931348623157E308\t");
  lines.push_back("DAT,2,4,1E-400\t");
  job_file(lines);
  XlsJob j = job(1, 20, 5);
  run(j);
  ASSERT_TRUE(texts().empty()) << texts()[0];
  auto d = dump();  // openpyxl opens it
  for (size_t i = 0; i < extreme.size(); ++i)
    EXPECT_TRUE(has(d, "明細!E" + std::to_string(i + 1) + " s " + extreme[i])) << extreme[i];
  EXPECT_TRUE(has(d, "明細!D1 n 1.7976931348623157e+308"));
  EXPECT_EQ(count_prefix(d, "明細!D2 n "), 1u);
}

// Ranges on another sheet that start, end or lie inside the removed
// template rows shrink to what remains, as the office program does; their
// values are LibreOffice's recalculation of the result (C1 to C20 hold 10
// to 200).
TEST_F(XlsRunTest, RangesIntoTheRemovedTemplateShrinkAsTheApplicationDoes) {
  run_tool("shrink '" + file(".lay") + "'");
  std::vector<std::string> lines;
  for (int r = 1; r <= 20; ++r) lines.push_back("DAT," + std::to_string(r) + ",3," + std::to_string(10 * r) + "\t");
  job_file(lines);
  XlsJob j = job(1, 5, 3);
  run(j);
  ASSERT_TRUE(texts().empty()) << texts()[0];
  auto d = dump();
  const std::string values = platform::codepage::from_utf8(run_tool("values '" + file(".xlsx") + "'"));
  struct Case {
    const char* formula;
    const char* value;
  } cases[] = {{"=SUM(明細!C1:C95)", "n 2100"},  // C1:C100, rows 1 to 5 removed
               {"=SUM(明細!C1:C7)", "n 280"},    // C3:C12 starts inside
               {"=SUM(#REF!)", "e #REF!"},      // C2:C4 wholly inside
               {"=SUM(明細!C3:C5)", "n 120"},    // C8:C10 below
               {"=明細!C2", "n 20"},             // C7
               {"=#REF!", "e #REF!"},           // C4
               {"=SUM(明細!A3:K12)", "n 750"},   // past the printed columns: stays
               {"=SUM(明細!C:C)", "n 2100"},
               {"=SUM(明細!C7:C1)", "n 280"},   // C12:C3, corners upside down
               // Both corners naming the sheet: one range all the same.
               {"=SUM(明細!C1:明細!C95)", "n 2100"},
               {"=SUM('明細'!C1:'明細'!C7)", "n 280"}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string cell = "集計!A" + std::to_string(i + 1);
    EXPECT_TRUE(has(d, cell + " f " + cases[i].formula)) << cell;
    EXPECT_NE(values.find(cell + " " + cases[i].value + "\n"), std::string::npos) << cell << "\n" << values;
  }
}

// The user's home is left as found: the office program's profile, caches
// and settings go to the test's own folder.
TEST_F(XlsRunTest, TheOfficeProgramLeavesTheUsersHomeAlone) {
  ASSERT_EQ(std::getenv("HOME"), (m_drives.root() / "home").string());
  layout(5, 2);
  job_file({"DAT,1,1,x\t", "DAT,2,2,12345\t"});
  XlsJob j = job(1, 5, 2);
  run(j);
  ASSERT_TRUE(texts().empty()) << texts()[0];
  EXPECT_TRUE(stdfs::exists(m_drives.root() / "home" / ".cache" / "tabulo32" / "office"));
}

// A control-code printer takes its codes only: the print step tells the
// user and sends it nothing.
TEST_F(XlsRunTest, AControlCodePrinterIsSentNoPages) {
  XlsJob j = printing_a_small_result();
  stdfs::create_directories(native("C:\\WINDOWS"));
  stdfs::create_directories(native("C:\\DOTS"));
  ASSERT_TRUE(platform::profile::declare_printer({"Dots", "ESCP", "C:\\DOTS\\"}));
  ASSERT_TRUE(platform::profile::set_default_printer("Dots"));
  run(j);
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0], "プリンタ[Dots]は制御コードで印刷するプリンタです。\nブックのページは印刷出来ません。");
  EXPECT_TRUE(stdfs::is_empty(native("C:\\DOTS")));
}

// A sheet that does not exist, and no default printer: told, nothing printed.
TEST_F(XlsRunTest, PrintFailuresAreReported) {
  XlsJob j = printing_a_small_result();
  run(j);
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0], "印刷出来ません。");
  auto printout = default_printer();
  j.SheetNo = 9;
  run(j);
  ASSERT_EQ(texts().size(), 2u);
  EXPECT_EQ(texts()[1], "ファイル[" + m_base + ".xlsx]の処理中にエラーが発生しました。\nインデックスが有効範囲にありません。");
  EXPECT_TRUE(stdfs::is_empty(printout));
}

}  // namespace
}  // namespace exporttest
