// The hard copy on small windows of known pixels: the dialog, the window
// and its rectangles on the clipboard, the printed quadrants, BMP and TIFF
// files and the picture helpers.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <tiffio.h>

#include <climits>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>

#include "common/print/hard_copy.h"
#include "platform/gdi/gdi.h"
#include "platform/win/clipboard.h"
#include "platform/win/dialog.h"
#include "platform/win/geometry.h"
#include "platform/win/keys.h"
#include "platform/win/messages.h"
#include "platform/win/reset.h"
#include "platform/win/system_metrics.h"
#include "platform/win/test_driver.h"
#include "platform/win/window.h"
#include "tests/support/scripted_boxes.h"

namespace {

namespace g = platform::gdi;
namespace win = platform::win;
namespace fs = std::filesystem;

// A COLORREF keeps red in its lowest byte and blue in its third, so 0x0000FF is red and 0xFF0000
// is blue. The BMP test relies on the same order.
constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0, kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00,
                   kOlive = 0x008080;

// A test starts on a freshly reset GDI with a temporary folder of its own. Most tests leave their
// windows open and their pictures on the clipboard, and rely on the resets in TearDown to end
// them.
class HardCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    g::reset_gdi();
    // mkdtemp writes the final name into its argument, so the template has to be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/hardcopyXXXXXX";
    m_dir = mkdtemp(tmpl);
  }
  void TearDown() override {
    win::reset_window_system();
    g::reset_gdi();
    fs::remove_all(m_dir);
  }
  // A window of `w` x `h` pixels at (x, y), white, with `paint` drawn on it.
  HWND window(int w, int h, HWND parent = 0, int x = 100, int y = 50) {
    // Without a parent the window is a popup at (x, y) on the screen; with one, x and y count from
    // the parent's corner. No frame or caption style is set, so a 40 x 30 window gives a 40 x 30
    // picture.
    HWND wnd = win::create_window({.class_name = "Pic", .style = win::WS_VISIBLE | (parent ? 0 : win::WS_POPUP),
                                   .parent = parent, .x = x, .y = y, .cx = w, .cy = h});
    HDC dc = g::get_dc(wnd, w, h);
    // WHITENESS needs no source, which is why the source DC can be 0. The tests count on this
    // white ground wherever they expect kWhite.
    g::bit_blt(dc, 0, 0, w, h, 0, 0, 0, g::WHITENESS);
    g::release_dc(wnd, dc);
    return wnd;
  }
  static void fill(HWND wnd, RECT r, COLORREF c) {
    HDC dc = g::get_dc(wnd);
    HBRUSH b = g::create_solid_brush(c);
    // The right and bottom edges of the rectangle are not painted: {0, 0, 40, 4} covers columns 0
    // to 39 and rows 0 to 3. The brush is passed in and not selected, so it can be deleted
    // straight after.
    g::fill_rect(dc, &r, b);
    g::delete_object(b);
    g::release_dc(wnd, dc);
  }
  static void pixel(HWND wnd, int x, int y, COLORREF c) {
    HDC dc = g::get_dc(wnd);
    g::set_pixel(dc, x, y, c);
    g::release_dc(wnd, dc);
  }
  // The clipboard's bitmap, read through a memory DC.
  struct Picture {
    SIZE size{};
    std::vector<COLORREF> px;
    // Pixels lie row by row from the top: (138, 19) in a picture 139 wide is entry 19 * 139 + 138
    // = 2779. Both coordinates must lie within size.
    COLORREF at(int x, int y) const { return px[static_cast<size_t>(y) * size.cx + x]; }
  };
  static Picture clipboard_picture(HWND wnd) {
    Picture p;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in
    // a function that returns a Picture.
    EXPECT_TRUE(win::open_clipboard(wnd));
    // The handle still belongs to the clipboard. It is therefore read while the clipboard is open,
    // taken out of the DC before the close, and not deleted here.
    HBITMAP bmp = win::get_clipboard_handle(win::CF_BITMAP);
    p.size = g::bitmap_size(bmp);
    HDC dc = g::create_compatible_dc(0);
    HGDIOBJ old = g::select_object(dc, bmp);
    for (int y = 0; y < p.size.cy; ++y)
      for (int x = 0; x < p.size.cx; ++x) p.px.push_back(g::get_pixel(dc, x, y));
    g::select_object(dc, old);
    g::delete_dc(dc);
    win::close_clipboard();
    return p;
  }
  // Puts a w x h bitmap with `paint` applied on the clipboard.
  static void put_picture(HWND wnd, int w, int h, const std::function<void(HDC)>& paint) {
    HBITMAP bmp = g::create_bitmap(w, h);
    HDC dc = g::create_compatible_dc(0);
    HGDIOBJ old = g::select_object(dc, bmp);
    g::bit_blt(dc, 0, 0, w, h, 0, 0, 0, g::WHITENESS);
    paint(dc);
    // The bitmap has to leave this DC before it is handed over, since a bitmap can be selected
    // into just one DC at a time and readers select it into theirs.
    g::select_object(dc, old);
    g::delete_dc(dc);
    // A failure here returns from this helper alone; the calling test goes on with whatever the
    // clipboard held before.
    ASSERT_TRUE(win::open_clipboard(wnd));
    win::empty_clipboard();
    // From here the clipboard owns the bitmap, so it is not deleted. Emptying first drops the
    // previous picture, which lets a test call this helper twice.
    win::set_clipboard_handle(win::CF_BITMAP, bmp);
    win::close_clipboard();
  }
  std::string path(const char* name) const { return (m_dir / name).string(); }
  static std::string bytes(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    // A file that cannot be opened gives an empty string, so callers check the size before they
    // index into the bytes.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path m_dir;
};

// -- HardCopyInf --

HWND dialog_of(int control) { return win::get_parent(win::find_control(control)); }

// Shows which buttons stand for which values: size 2 checks 1003 and not 1004, orientation 1
// checks 1005. Esc after a click on 1004 answers 2 and leaves both variables as they were.
TEST_F(HardCopy, HardCopyInfShowsTheValuesAndEscLeavesThem) {
  uint16_t orientation = 1;
  uint8_t size = 2;
  UINT small = 0, large = 0, landscape = 0;
  RECT where{};
  // HardCopyInf returns when its dialog has closed, so the input is scripted beforehand and the
  // button states and position are copied out while the dialog is still up.
  win::ScriptedInput input(win::InputScript()
                               .then("shown",
                                     [&] {
                                       HWND d = dialog_of(1001);
                                       small = win::is_dlg_button_checked(d, 1003);
                                       large = win::is_dlg_button_checked(d, 1004);
                                       landscape = win::is_dlg_button_checked(d, 1005);
                                       win::get_window_rect(d, &where);
                                     })
                               .click(1004)
                               .key(win::VK_ESCAPE));
  EXPECT_EQ(HardCopyInf(0, &orientation, &size), 2);
  EXPECT_EQ(small, win::BST_CHECKED);
  EXPECT_EQ(large, 0u);
  EXPECT_EQ(landscape, win::BST_CHECKED);
  EXPECT_EQ(size, 2);
  EXPECT_EQ(orientation, 1);
  // The dialog sits against the right edge of the screen, and its top leaves room for a caption, a
  // menu bar and a dialog frame.
  EXPECT_EQ(where.right, win::get_system_metrics(win::SM_CXSCREEN));
  EXPECT_EQ(where.top, win::get_system_metrics(win::SM_CYCAPTION) + win::get_system_metrics(win::SM_CYMENU) +
                           win::get_system_metrics(win::SM_CYDLGFRAME));
}

TEST_F(HardCopy, HardCopyInfOkWritesBackCancelDoesNot) {
  uint16_t orientation = 1;
  uint8_t size = 2;
  {
    // The inner block ends the first script before the second one is set up. Here 1004 picks size
    // 1, 1006 picks orientation 2, and 1002 accepts both with the answer 1.
    win::ScriptedInput input(win::InputScript().click(1004).click(1006).click(1002));
    EXPECT_EQ(HardCopyInf(0, &orientation, &size), 1);
    EXPECT_EQ(size, 1);
    EXPECT_EQ(orientation, 2);
  }
  // The starting values are now 1 and 2, so choosing the opposite buttons and leaving through 1001
  // would show up if anything were written back. This way out answers 64, unlike the 2 of Esc.
  win::ScriptedInput input(win::InputScript().click(1003).click(1005).click(1001));
  EXPECT_EQ(HardCopyInf(0, &orientation, &size), 64);
  EXPECT_EQ(size, 1);
  EXPECT_EQ(orientation, 2);
}

// -- SnapWindow --

TEST_F(HardCopy, TheWholeWindowWithItsChildrenGoesToTheClipboard) {
  HWND w = window(40, 30);
  fill(w, {0, 0, 40, 4}, kBlue);
  HWND child = window(10, 8, w, 20, 10);
  fill(child, {0, 0, 10, 8}, kRed);
  // A null rectangle list with a count of 0 asks for the whole window, with no margin and at its
  // own size.
  ASSERT_TRUE(SnapWindow(w, "T", nullptr, 0, 0, 0, 0, nullptr, 0, nullptr, 0, nullptr));
  Picture p = clipboard_picture(w);
  ASSERT_EQ(p.size.cx, 40);
  ASSERT_EQ(p.size.cy, 30);
  EXPECT_EQ(p.at(0, 0), kBlue);
  EXPECT_EQ(p.at(39, 3), kBlue);
  EXPECT_EQ(p.at(0, 4), kWhite);
  EXPECT_EQ(p.at(20, 10), kRed);
  // The child covers columns 20 to 29 and rows 10 to 17, so this is its last pixel; the white
  // checks that follow lie one column outside it on either side.
  EXPECT_EQ(p.at(29, 17), kRed);
  EXPECT_EQ(p.at(30, 17), kWhite);
  EXPECT_EQ(p.at(19, 10), kWhite);
}

// The picture is as wide as the widest rectangle's right minus left, plus a left margin of 40: 99
// + 40 = 139. A rectangle takes bottom minus top plus 7 rows, with 1 taken off at the end: (19 +
// 7) + (9 + 7) - 1 = 41. The second one therefore starts at row 19 + 7 = 26.
TEST_F(HardCopy, RectanglesAreStitchedBelowEachOther) {
  HWND w = window(200, 100);
  pixel(w, 0, 0, kBlue);    // first rectangle's corner
  pixel(w, 99, 19, kRed);   // its far corner (cut: the picture is 139 wide)
  pixel(w, 98, 19, kRed);
  pixel(w, 10, 30, kOlive);  // second rectangle's corner
  RECT rects[] = {{0, 0, 99, 19}, {10, 30, 89, 39}};
  ASSERT_TRUE(SnapWindow(w, "T", rects, 2, 12, 1, 0, nullptr, 0, nullptr, 0, nullptr));
  Picture p = clipboard_picture(w);
  EXPECT_EQ(p.size.cx, 139);
  EXPECT_EQ(p.size.cy, 41);
  EXPECT_EQ(p.at(40, 0), kBlue);
  EXPECT_EQ(p.at(39, 0), kWhite);
  // Window column 98 lands on 40 + 98 = 138, the last column of the picture; column 99 would need
  // a width of 140. Row 19, the rectangle's bottom, is still included.
  EXPECT_EQ(p.at(138, 19), kRed);
  EXPECT_EQ(p.at(40, 26), kOlive);
  EXPECT_EQ(p.at(40, 25), kWhite);
}

// A mark colour opens a block that runs from the mark's first column to the right, over the rows
// holding the mark. Inside it the mark turns white and white turns black. The other two lists
// replace single colours wherever the test puts them: olive becomes white and blue becomes black.
TEST_F(HardCopy, MarkBlocksWhitenAndBlackenTurnScreenColoursIntoPaper) {
  HWND w = window(60, 20);
  // A block of the mark colour from column 5, rows 2-4, with white text in
  // it; a second block that runs down to the last row.
  fill(w, {5, 2, 30, 5}, kGreen);
  pixel(w, 8, 3, kWhite);
  pixel(w, 2, 3, kWhite);  // left of the block: stays
  fill(w, {12, 8, 20, 10}, kGreen);
  fill(w, {0, 6, 4, 7}, kOlive);  // whitened
  fill(w, {0, 7, 4, 8}, kBlue);   // blackened
  RECT rects[] = {{0, 0, 29, 9}};
  COLORREF mark = kGreen, white = kOlive, black = kBlue;
  // After the scale come three pairs of count and colour list: colours to whiten, mark colours,
  // colours to blacken.
  ASSERT_TRUE(SnapWindow(w, "T", rects, 1, 12, 1, 1, &white, 1, &mark, 1, &black));
  Picture p = clipboard_picture(w);
  EXPECT_EQ(p.at(40 + 5, 2), kWhite);   // mark colour → white
  EXPECT_EQ(p.at(40 + 8, 3), kBlack);   // white in the block → black
  EXPECT_EQ(p.at(40 + 29, 4), kWhite);  // the block reaches the right edge
  EXPECT_EQ(p.at(40 + 2, 3), kWhite);   // left of the block, untouched
  EXPECT_EQ(p.at(40 + 8, 5), kWhite);   // below the block, untouched
  EXPECT_EQ(p.at(40 + 12, 9), kWhite);  // the second block ends on the last row
  // The mark ends at column 19, yet column 25 on the same row is inverted, so the block does not
  // stop where the mark does.
  EXPECT_EQ(p.at(40 + 25, 9), kBlack);  // white inside it, right of the mark
  EXPECT_EQ(p.at(40 + 0, 6), kWhite);
  EXPECT_EQ(p.at(40 + 0, 7), kBlack);
}

// The margin is scaled along with the content: the pixel at (0, 0) fills columns 120 to 122 and
// rows 0 to 2, and (123, 3) is the first pixel diagonally past it.
TEST_F(HardCopy, AScaleStretchesThePicture) {
  HWND w = window(30, 10);
  pixel(w, 0, 0, kRed);
  RECT rects[] = {{0, 0, 9, 4}};
  ASSERT_TRUE(SnapWindow(w, "T", rects, 1, 12, 3, 0, nullptr, 0, nullptr, 0, nullptr));
  Picture p = clipboard_picture(w);
  EXPECT_EQ(p.size.cx, (9 + 40) * 3);
  EXPECT_EQ(p.size.cy, (4 + 7 - 1) * 3);
  EXPECT_EQ(p.at(120, 0), kRed);
  EXPECT_EQ(p.at(122, 2), kRed);
  EXPECT_EQ(p.at(123, 3), kWhite);
}

struct ClipCase {
  const char* name;
  std::vector<RECT> rects;
  int width, height;  // of the picture
  POINT at;           // a picture pixel ...
  COLORREF colour;    // ... and the window pixel it shows
};

// Rectangles reaching past the window are cut to it; one wholly outside is
// left out.
TEST_F(HardCopy, RectanglesAreCutToTheWindow) {
  // Sizes follow from the rectangle after the cut. {50, 10, 20000, 12} becomes {50, 10, 59, 12},
  // giving 9 + 40 by 2 + 7 - 1. In the extremes case right minus left is 2^32 - 1, more than 32
  // signed bits hold, so the cut has to come before the subtraction. A rectangle left out adds no
  // rows either.
  const ClipCase cases[] = {
      {"past every edge", {{-10, -5, 1000000, 1000000}}, 59 + 40, 19 + 7 - 1, {40 + 59, 19}, kBlue},
      {"the extremes", {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}}, 59 + 40, 19 + 7 - 1, {40, 0}, kRed},
      {"one outside, one inside", {{100, 100, 120, 110}, {0, 0, 9, 4}}, 9 + 40, 4 + 7 - 1, {40, 0}, kRed},
      {"past the right edge only", {{50, 10, 20000, 12}}, 9 + 40, 2 + 7 - 1, {40, 0}, kGreen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND w = window(60, 20);
    pixel(w, 0, 0, kRed);
    pixel(w, 50, 10, kGreen);
    pixel(w, 59, 19, kBlue);
    ASSERT_TRUE(SnapWindow(w, "T", c.rects.data(), static_cast<int>(c.rects.size()), 12, 1, 0, nullptr, 0, nullptr,
                           0, nullptr));
    Picture p = clipboard_picture(w);
    EXPECT_EQ(p.size.cx, c.width);
    EXPECT_EQ(p.size.cy, c.height);
    if (p.size.cx > c.at.x && p.size.cy > c.at.y) {
      EXPECT_EQ(p.at(c.at.x, c.at.y), c.colour);
    }
    win::destroy_window(w);
  }
}

TEST_F(HardCopy, RectanglesWhollyOutsideTheWindowGiveNoPicture) {
  HWND w = window(60, 20);
  // Both are near misses: the first begins at column 60 where the window's last is 59, the second
  // ends at -1, one short of column 0.
  RECT rects[] = {{60, 0, 100, 10}, {-30, -30, -1, -1}};
  // The failure opens a message box that waits for an answer, so the answer is queued before the
  // call.
  win::ScriptedInput input(win::InputScript().answer(win::IDOK));
  EXPECT_FALSE(SnapWindow(w, "T", rects, 2, 12, 1, 0, nullptr, 0, nullptr, 0, nullptr));
  auto boxes = input.boxes_shown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "クリップボードへの転送に失敗しました");
}

// -- PrintingWindow --

TEST_F(HardCopy, PrintingWindowPrintsBlackOnWhiteInEnlargedQuadrants) {
  HWND w = window(10, 10);
  COLORREF table[21] = {};
  // The 21 entries are all different and match none of the other colours drawn, so a pixel can be
  // tied to one entry: entry 4 is 0x000510, entry 8 is 0x000910.
  for (int i = 0; i < 21; ++i) table[i] = 0x000100u * static_cast<COLORREF>(i + 1) + 0x10;
  put_picture(w, 20, 10, [&](HDC dc) {
    g::set_pixel(dc, 0, 9, kOlive);     // stays
    g::set_pixel(dc, 5, 5, table[4]);   // an input field's text → black
    g::set_pixel(dc, 15, 2, table[8]);  // the spool dialog's background → white
    g::set_pixel(dc, 12, 7, 0x808080);  // grey text within the menu bar's height → red
  });
  g::PrinterSetup setup;
  setup.device = "Test";
  setup.dpi = 72;
  // PrintingWindow draws on a page that its caller has opened and also ends. The page is written
  // to a PNG after end_page and before the document ends.
  HDC dc = g::create_printer_dc(setup);
  ASSERT_GT(g::start_doc(dc, "hard copy"), 0);
  ASSERT_GT(g::start_page(dc), 0);
  ASSERT_TRUE(PrintingWindow(w, "T", dc, table, 1));
  g::end_page(dc);
  std::string png = path("page.png");
  ASSERT_TRUE(g::write_printer_page_png(dc, 0, png));
  g::end_doc(dc);
  g::delete_dc(dc);
  HBITMAP page = g::load_png_bitmap(png);
  HDC pd = g::create_compatible_dc(0);
  g::select_object(pd, page);
  // Size 1: twice the size from (30, 0); the white paper of the screen
  // prints black.
  auto at = [&](int x, int y) { return g::get_pixel(pd, 30 + 2 * x, 2 * y); };
  EXPECT_EQ(at(0, 9), kOlive);
  // The second pixel of the doubled block: screen pixel (0, 9) covers columns 30 to 31 and rows 18
  // to 19 on paper.
  EXPECT_EQ(g::get_pixel(pd, 31, 19), kOlive);
  EXPECT_EQ(at(5, 5), kBlack);
  EXPECT_EQ(at(15, 2), kWhite);
  EXPECT_EQ(at(12, 7), kRed);
  EXPECT_EQ(at(1, 1), kBlack);  // white on the screen
  EXPECT_EQ(g::get_pixel(pd, 29, 0), kWhite);  // the margin
  EXPECT_EQ(g::get_pixel(pd, 30 + 40, 0), kWhite);  // right of the picture
  g::delete_dc(pd);
  g::delete_object(page);
}

TEST_F(HardCopy, PrintingWindowWithoutABitmapAnswersOne) {
  HWND w = window(10, 10);
  ASSERT_TRUE(win::open_clipboard(w));
  win::empty_clipboard();
  win::close_clipboard();
  HDC dc = g::create_printer_dc({});
  // Having nothing to print counts as success, so the test needs neither an open document nor a
  // colour table.
  EXPECT_TRUE(PrintingWindow(w, "T", dc, nullptr, 2));
  g::delete_dc(dc);
}

TEST_F(HardCopy, PrintingWindowWithTheClipboardHeldElsewhereFailsWithAMessage) {
  HWND w = window(10, 10);
  HDC dc = g::create_printer_dc({});
  g::start_doc(dc, "copy");
  g::start_page(dc);
  // Makes the next attempt to open the clipboard fail. Unlike an empty clipboard, this answers
  // false and shows a box whose caption is the title passed in.
  win::fail_clipboard_open(1);
  testsupport::ScriptedBoxes boxes({win::IDOK});
  EXPECT_FALSE(PrintingWindow(w, "T", dc, nullptr, 2));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "[PrintWindow] Fault OpenClipboard()");
  EXPECT_EQ(boxes.shown()[0].caption, "T");
  g::delete_dc(dc);
}

// -- ClipboardToBMP --

TEST_F(HardCopy, ClipboardToBmpWritesTheHeadersAndBottomUpRows) {
  HWND w = window(10, 10);
  put_picture(w, 3, 2, [](HDC dc) {
    g::set_pixel(dc, 0, 0, 0x030201);  // top left: B 03, G 02, R 01
    g::set_pixel(dc, 2, 1, 0x0A0B0C);  // bottom right
  });
  std::string file = path("pic.bmp");
  EXPECT_EQ(ClipboardToBMP(w, "T", file.c_str(), nullptr), 0);
  std::string b = bytes(file);
  // Three pixels of 3 bytes make 9, padded to 12 per row; two rows after 54 bytes of headers give
  // 78, the same number the file's own size field holds.
  ASSERT_EQ(b.size(), 54u + 12 * 2);
  auto u32 = [&](size_t at) {
    // The bytes go through uint8_t first, because a plain char of 0x80 or more can be negative and
    // would fill the higher bits when widened.
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
                                 static_cast<uint8_t>(b[at + 2]) << 16 | static_cast<uint8_t>(b[at + 3]) << 24);
  };
  auto u16 = [&](size_t at) { return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8); };
  EXPECT_EQ(b.substr(0, 2), "BM");
  EXPECT_EQ(u32(2), 78u);
  EXPECT_EQ(u32(6), 0u);
  EXPECT_EQ(u32(10), 54u);
  EXPECT_EQ(u32(14), 40u);
  EXPECT_EQ(u32(18), 3u);
  EXPECT_EQ(u32(22), 2u);
  EXPECT_EQ(u16(26), 1);
  EXPECT_EQ(u16(28), 24);
  EXPECT_EQ(u32(30), 0u);
  EXPECT_EQ(u32(34), 24u);
  // 96 / 0.0254 is 3779.53, and the fraction is dropped, not rounded up.
  EXPECT_EQ(u32(38), 3779u);  // 96 per inch in pixels per metre
  EXPECT_EQ(u32(42), 3779u);
  EXPECT_EQ(u32(46), 0u);
  EXPECT_EQ(u32(50), 0u);
  // Bottom row first, blue green red, padded to 12 bytes.
  EXPECT_EQ(static_cast<uint8_t>(b[54 + 6]), 0x0A);
  EXPECT_EQ(static_cast<uint8_t>(b[54 + 7]), 0x0B);
  EXPECT_EQ(static_cast<uint8_t>(b[54 + 8]), 0x0C);
  EXPECT_EQ(static_cast<uint8_t>(b[54 + 12]), 0x03);
  EXPECT_EQ(static_cast<uint8_t>(b[54 + 13]), 0x02);
  EXPECT_EQ(static_cast<uint8_t>(b[54 + 14]), 0x01);
}

// The answer 1 means a picture that is white throughout. The second picture differs in one bit of
// its last pixel, which is enough for the answer 0, so the test for white is exact and reaches the
// far corner.
TEST_F(HardCopy, ClipboardToBmpAnswersOneForAWhitePicture) {
  HWND w = window(10, 10);
  put_picture(w, 5, 3, [](HDC) {});
  EXPECT_EQ(ClipboardToBMP(w, "T", path("w.bmp").c_str(), nullptr), 1);
  put_picture(w, 5, 3, [](HDC dc) { g::set_pixel(dc, 4, 2, 0xFFFFFE); });
  EXPECT_EQ(ClipboardToBMP(w, "T", path("n.bmp").c_str(), nullptr), 0);
}

// The buffer form holds a 40-byte header and the rows without the 14 bytes that open a file: 40 +
// 24 = 64, so 63 is refused. The picture is white on purpose: success then answers 1 and stands
// apart from the 0 of a refusal. The 0xEE filling shows which bytes were touched.
TEST_F(HardCopy, ABufferIsWrittenOnlyWhenItsSizeHoldsThePicture) {
  HWND w = window(10, 10);
  put_picture(w, 3, 2, [](HDC) {});
  std::vector<uint8_t> buf(200, 0xEE);
  // No stated size: refused.
  EXPECT_EQ(ClipboardToBMP(w, "T", path("a.bmp").c_str(), buf.data()), 0);
  EXPECT_FALSE(fs::exists(path("a.bmp")));
  EXPECT_EQ(ClipboardToBMPBuffer(w, "T", nullptr, buf.data(), 63), 0);
  EXPECT_EQ(buf[0], 0xEE);
  EXPECT_EQ(ClipboardToBMPBuffer(w, "T", nullptr, buf.data(), 64), 1);
  EXPECT_EQ(buf[0], 40);
  EXPECT_EQ(buf[40], 0xFF);
  EXPECT_EQ(buf[64], 0xEE);
}

TEST_F(HardCopy, WithoutAClipboardBitmapNothingIsWritten) {
  HWND w = window(10, 10);
  ASSERT_TRUE(win::open_clipboard(w));
  win::empty_clipboard();
  win::close_clipboard();
  std::vector<uint8_t> buf(100, 0xEE);
  // Both a file name and a large enough buffer are given, so the missing bitmap is the one thing
  // that stops the write. The answer is 0, as for a picture that is not white; the untouched file
  // and buffer tell the two apart.
  EXPECT_EQ(ClipboardToBMPBuffer(w, "T", path("none.bmp").c_str(), buf.data(), 100), 0);
  EXPECT_FALSE(fs::exists(path("none.bmp")));
  EXPECT_EQ(buf[0], 0xEE);
}

// -- ImageConversion --

TEST_F(HardCopy, ImageConversionWritesARotated24BitTiff) {
  HWND w = window(10, 10);
  put_picture(w, 3, 2, [](HDC dc) {
    g::set_pixel(dc, 0, 0, kRed);
    g::set_pixel(dc, 2, 1, kBlue);
  });
  std::string bmp = path("src.bmp"), tif = path("out.tif");
  ClipboardToBMP(w, "T", bmp.c_str(), nullptr);
  ASSERT_EQ(ImageConversion(0, bmp.c_str(), tif.c_str()), 0);
  TIFF* t = TIFFOpen(tif.c_str(), "r");
  ASSERT_NE(t, nullptr);
  uint32_t tw = 0, th = 0;
  uint16_t bits = 0, samples = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &tw);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &th);
  TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetField(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
  EXPECT_EQ(tw, 2u);
  EXPECT_EQ(th, 3u);
  EXPECT_EQ(bits * samples, 24);
  std::vector<uint32_t> px(tw * th);
  // Asking for the top-left orientation puts the top row first; the plain libtiff call would
  // deliver the rows from the bottom up.
  ASSERT_TRUE(TIFFReadRGBAImageOriented(t, tw, th, px.data(), ORIENTATION_TOPLEFT, 0));
  TIFFClose(t);
  // A quarter turn clockwise: the top-left red goes to the top right, the
  // bottom-right blue to the bottom left.
  auto rgb = [&](uint32_t x, uint32_t y) {
    uint32_t p = px[y * tw + x];
    return static_cast<COLORREF>(TIFFGetR(p) | TIFFGetG(p) << 8 | TIFFGetB(p) << 16);
  };
  // With a source of height 2, pixel (x, y) moves to (1 - y, x): red from (0, 0) to (1, 0), blue
  // from (2, 1) to (0, 2).
  EXPECT_EQ(rgb(1, 0), kRed);
  EXPECT_EQ(rgb(0, 2), kBlue);
  EXPECT_EQ(rgb(0, 0), kWhite);
}

TEST_F(HardCopy, ImageConversionRefusesNonImagesAndOverlongNames) {
  std::string junk = path("junk.bmp"), tif = path("j.tif");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // conversion reads it.
  std::ofstream(junk) << "not a picture";
  EXPECT_EQ(ImageConversion(0, junk.c_str(), tif.c_str()), 1);
  EXPECT_FALSE(fs::exists(tif));
  // The filler makes the path 255 characters whatever the folder is called: a folder name of 19
  // characters gets a slash and 235 times x.
  std::string long_target = m_dir.string() + "/" + std::string(255 - m_dir.string().size() - 1, 'x');
  ASSERT_EQ(long_target.size(), 255u);
  EXPECT_EQ(ImageConversion(0, junk.c_str(), long_target.c_str()), 1);
}

// A TIFF of a few hundred bytes whose header claims `w` x `h` grey pixels
// in one strip of 16 bytes.
void write_claiming_tiff(const std::string& path, uint32_t w, uint32_t h) {
  // The length is given because the literal holds zero bytes, at the first of which the string
  // would otherwise end.
  std::string t("II*\0\x08\0\0\0", 8);
  auto u16 = [&](uint16_t v) { t += static_cast<char>(v & 0xFF), t += static_cast<char>(v >> 8); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  const uint16_t kShort = 3, kLong = 4;
  struct Entry { uint16_t tag, type; uint32_t value; };
  // The entries stay in ascending tag order, as TIFF asks. The value 200 is the offset where the
  // pixel bytes are placed below, and 16 is how many there are.
  const Entry entries[] = {{256, kLong, w}, {257, kLong, h}, {258, kShort, 8}, {259, kShort, 1}, {262, kShort, 1},
                           {273, kLong, 200}, {277, kShort, 1}, {278, kLong, h}, {279, kLong, 16}};
  u16(static_cast<uint16_t>(std::size(entries)));
  for (const Entry& e : entries) {
    u16(e.tag), u16(e.type), u32(1);
    // The value field is 4 bytes wide; a short sits in its first two, and the zero after it fills
    // the rest.
    if (e.type == kShort) u16(static_cast<uint16_t>(e.value)), u16(0);
    else u32(e.value);
  }
  u32(0);
  // Header, entry count, nine entries of 12 bytes and the closing zero take 8 + 2 + 108 + 4 = 122
  // bytes, so padding to 200 cuts nothing off.
  t.resize(200, '\0');
  t.append(16, '\x80');
  std::ofstream(path, std::ios::binary) << t;
}

// A PNG header claiming `w` x `h` (no pixel data follows).
void write_claiming_png(const std::string& path, uint32_t w, uint32_t h) {
  std::string p("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  // PNG stores numbers with the high byte first: 20000 is written as 00 00 4E 20.
  for (uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) p += static_cast<char>((v >> shift) & 0xFF);
  p += std::string("\x08\x02\0\0\0\0\0\0\0", 9);
  std::ofstream(path, std::ios::binary) << p;
}

long max_rss_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // This is the peak of the whole process, in kilobytes on Linux, and it does not fall again. A
  // difference between two calls thus shows growth beyond the earlier peak.
  return u.ru_maxrss;
}

// A header may claim any size: the conversion refuses what it cannot hold
// before it takes the memory for it.
TEST_F(HardCopy, ImageConversionRefusesClaimedSizesBeyondItsBound) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> write;
  };
  // At 4 bytes a pixel, 20000 x 20000 would take 1.6 GB and 65535 x 65535 about 17 GB, a count
  // that no longer fits in 32 bits. The third case has one modest side, and is refused as well.
  const Case cases[] = {
      {"tiff 65535 x 65535", [](const std::string& p) { write_claiming_tiff(p, 65535, 65535); }},
      {"tiff 20000 x 20000", [](const std::string& p) { write_claiming_tiff(p, 20000, 20000); }},
      {"tiff 65535 x 1000", [](const std::string& p) { write_claiming_tiff(p, 65535, 1000); }},
      {"png 20000 x 20000", [](const std::string& p) { write_claiming_png(p, 20000, 20000); }},
  };
  long before = max_rss_kb();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string src = path("claim.img"), tif = path("claim.tif");
    c.write(src);
    // Starts at a value that is neither success (0) nor refusal (1), so a call that throws cannot
    // pass for either.
    int answer = -1;
    EXPECT_NO_THROW(answer = ImageConversion(0, src.c_str(), tif.c_str()));
    EXPECT_EQ(answer, 1);
    EXPECT_FALSE(fs::exists(tif));
  }
  // Nothing near the claimed sizes was taken (65,535 x 1,000 alone would
  // be 260 MB of raster).
  EXPECT_LT(max_rss_kb() - before, 100 * 1024);
  // The same kind of file at a size it can hold converts.
  std::string small = path("small.tif"), out = path("small-out.tif");
  // 4 x 4 grey pixels of one byte need exactly the 16 bytes the strip holds, so here the header's
  // claim is true.
  write_claiming_tiff(small, 4, 4);
  EXPECT_EQ(ImageConversion(0, small.c_str(), out.c_str()), 0);
}

// -- helpers --

TEST_F(HardCopy, RectSearchByRgbFindsTheColoursRectangle) {
  HWND w = window(30, 20);
  fill(w, {5, 3, 10, 7}, kBlue);
  RECT r = RectSearchByRGB(w, {0, 0, 29, 19}, kBlue);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.top, 3);
  // The found rectangle has its right and bottom one past the last blue pixel (9, 6), in the form
  // fill takes, whereas the searched area is given by its last column and row, 29 and 19. A colour
  // that does not occur gives all zeros.
  EXPECT_EQ(r.right, 10);
  EXPECT_EQ(r.bottom, 7);
  RECT none = RectSearchByRGB(w, {0, 0, 29, 19}, kGreen);
  EXPECT_EQ(none.left + none.top + none.right + none.bottom, 0);
}

TEST_F(HardCopy, PointsConvertBothWays) {
  HDC dc = g::create_compatible_dc(0);
  // With the window origin at (10, 20), a logical point is the device point plus that origin: (0,
  // 0) becomes (10, 20) and (5, 5) becomes (15, 25).
  g::set_window_org(dc, 10, 20);
  DeviceContextObject o{dc, dc, FALSE, 0};
  POINT p[2] = {{0, 0}, {5, 5}};
  ASSERT_TRUE(DPointToLPoint(0, "T", &o, 2, p));
  EXPECT_EQ(p[0].x, 10);
  EXPECT_EQ(p[1].y, 25);
  // The points are converted in place, so this call starts from the results of the first and must
  // bring back the original values.
  ASSERT_TRUE(LPointToDPoint(0, "T", &o, 2, p));
  EXPECT_EQ(p[0].x, 0);
  EXPECT_EQ(p[1].y, 5);
  g::delete_dc(dc);
}

TEST_F(HardCopy, MemoryMetafilesOpenAndClose) {
  HDC dc = CreateMemoryMetaFile(0, "T");
  ASSERT_NE(dc, 0u);
  // Closing turns the recording DC into a metafile handle. That handle is what the caller then has
  // to free; the DC is not deleted separately.
  HMETAFILE mf = CloseMemoryMetaFile(0, "T", dc);
  EXPECT_NE(mf, 0u);
  g::delete_metafile(mf);
}

}  // namespace
