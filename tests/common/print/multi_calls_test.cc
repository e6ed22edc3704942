// The four-mode dispatchers: where grid text lands, which DCs each mode
// draws on, and the fixed-pitch text.
#include "common/print/multi_calls.h"

#include "common/print/grid_text.h"
#include "tests/common/print/print_fixture.h"

namespace printtest {
namespace {

// A memory DC of 300 x 300 pixels whose logical origin lies 200 pixels
// down, so that the grid's negative y values land on the bitmap.
class Canvas {
 public:
  // The bitmap has to be selected before the fill, since a new memory DC holds only a 1 x 1
  // bitmap, and the origin has to move first too: logical rows -200 to 99 then cover device rows 0
  // to 299.
  Canvas() {
    m_dc = gdi::create_compatible_dc(0);
    m_bitmap = gdi::create_bitmap(300, 300);
    gdi::select_object(m_dc, m_bitmap);
    RECT all{0, -200, 300, 100};
    gdi::set_viewport_org(m_dc, 0, 200);
    gdi::fill_rect(m_dc, &all, gdi::get_stock_object(gdi::WHITE_BRUSH));
    // 16 high and 8 wide, so a single-byte character fills one 8-pixel grid column and a
    // double-byte one fills two.
    m_font = gdi::create_font(16, 8, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 0x30, "ＭＳ ゴシック");
    gdi::select_object(m_dc, m_font);
  }
  ~Canvas() {
    // The DC goes first because GDI does not delete a bitmap or font that is still selected into a
    // DC.
    gdi::delete_dc(m_dc);
    gdi::delete_object(m_bitmap);
    gdi::delete_object(m_font);
  }
  HDC dc() const { return m_dc; }
  // Dark pixels in the device rectangle [x0, x1) x [y0, y1).
  int ink(int x0, int y0, int x1, int y1) const {
    // get_pixel takes logical coordinates, hence y - 200: device row 150 is read at -50. Only the
    // red channel is tested, so pure red would count as blank.
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += gdi::red_of(gdi::get_pixel(m_dc, x, y - 200)) < 128;
    return n;
  }

 private:
  HDC m_dc = 0;
  HBITMAP m_bitmap = 0;
  HFONT m_font = 0;
};

// Puts the printer canvas in cDC1 and the preview canvas in cDC2, so ink on either one shows which
// DC a call chose.
class MultiTest : public PrintTest {
 protected:
  void SetUp() override {
    gdi::set_fixed_metrics(true);
    pc.cDC1.hDC = pc.cDC1.hAttribDC = printer.dc();
    pc.cDC2.hDC = pc.cDC2.hAttribDC = preview.dc();
    pc.ColPitch = 8;
    pc.LinePitch = 10;
    pc.LeftOffset = 5;
    pc.TopOffset = 15;
    pc.TopAdjust = 5;
    pc.CurrentLine = 3;
    pc.CurrentCol = 10;
  }
  void TearDown() override {
    // The switch is not tied to a DC, so it is put back for the tests that follow.
    gdi::set_fixed_metrics(false);
    PrintTest::TearDown();
  }
  Canvas printer, preview;
};

TEST_F(MultiTest, GridTextLandsOnItsColumns) {
  pc.PrintMode = 3;
  char text[] = "AB漢";
  MultiStr(&pc, text);
  // The column advances by bytes: two single ones and one double, 10 + 4 = 14.
  EXPECT_EQ(pc.CurrentCol, 14);
  // Columns 10, 11, 12: x 85, 93, 101; line 3: y -(30 + 20) = -50.
  EXPECT_GT(printer.ink(85, 150, 93, 166), 0);
  EXPECT_GT(printer.ink(93, 150, 101, 166), 0);
  EXPECT_GT(printer.ink(101, 150, 117, 166), 0);
  EXPECT_EQ(printer.ink(0, 0, 85, 300) + printer.ink(117, 0, 300, 300) + printer.ink(85, 0, 117, 150), 0);
  EXPECT_EQ(preview.ink(0, 0, 300, 300), 0);
}

TEST_F(MultiTest, EachModeDrawsOnItsDcs) {
  struct Case {
    int mode;
    bool on_preview, on_printer, spooled;
  };
  for (Case c : {Case{2, true, false, true}, Case{3, false, true, false}, Case{4, true, true, false},
                 Case{0, false, false, false}}) {
    // Fresh canvases and a fresh spool file for each mode keep one mode's output from satisfying
    // the next one's checks.
    Canvas printer_page, preview_page;
    pc.cDC1.hDC = pc.cDC1.hAttribDC = printer_page.dc();
    pc.cDC2.hDC = pc.cDC2.hAttribDC = preview_page.dc();
    use_type(1, 1);
    spool();
    // Must follow spool(), which sets PrintMode to 2 itself.
    pc.PrintMode = static_cast<uint8_t>(c.mode);
    pc.CurrentCol = 0;
    char text[] = "AB";
    MultiStr(&pc, text);
    MultiOCR_BFontStr(&pc, "12");
    EXPECT_EQ(preview_page.ink(0, 0, 300, 300) > 0, c.on_preview) << c.mode;
    EXPECT_EQ(printer_page.ink(0, 0, 300, 300) > 0, c.on_printer) << c.mode;
    EXPECT_EQ(!spool_bytes().empty(), c.spooled) << c.mode;
    // Both calls advance the column by two, while mode 0 leaves it where it was.
    EXPECT_EQ(pc.CurrentCol, c.mode == 0 ? 0 : 4) << c.mode;
  }
}

TEST_F(MultiTest, SingleBytesOnlyGoToThePrinter) {
  pc.PrintMode = 3;
  MultiChr(&pc, 'A');
  pc.PrintMode = 4;
  MultiChr(&pc, 'A');
  EXPECT_EQ(printer.ink(0, 0, 300, 300) + preview.ink(0, 0, 300, 300), 0);
  EXPECT_EQ(pc.CurrentCol, 10);
}

TEST_F(MultiTest, FixedPitchTextSpacesByTheWidestCharacter) {
  pc.PrintMode = 3;
  MultiTextOutFix(&pc, 20, -100, "AB漢", 99);
  // The widest character of an 8-wide font is 16: A at 20, B at 36, 漢 at 52.
  EXPECT_GT(printer.ink(20, 100, 28, 116), 0);
  // The blank half cell proves the step: at a pitch of 8, B would start here at 28.
  EXPECT_EQ(printer.ink(28, 100, 36, 116), 0);
  EXPECT_GT(printer.ink(36, 100, 44, 116), 0);
  EXPECT_GT(printer.ink(52, 100, 68, 116), 0);
}

TEST_F(MultiTest, DrawingCallsFollowTheMode) {
  pc.PrintMode = 4;
  HPEN pen = gdi::create_pen(gdi::PS_SOLID, 1, 0);
  MultiMoveTo(&pc, pen, 10, -10);
  MultiLineTo(&pc, 0, 100, -10);
  EXPECT_GT(preview.ink(10, 190, 100, 191), 80);
  EXPECT_GT(printer.ink(10, 190, 100, 191), 80);
  // 0 is the previous colour, a new DC's default black.
  EXPECT_EQ(MultiSetTextColor(&pc, gdi::rgb(255, 0, 0)), 0u);
  EXPECT_EQ(gdi::get_text_color(preview.dc()), gdi::rgb(255, 0, 0));
  pc.PrintMode = 1;
  MultiRectangle(&pc, 0, 0, 50, -50);
  // Mode 1 answers with the failure values, CLR_INVALID here and 0 for a selection.
  EXPECT_EQ(MultiSetTextColor(&pc, 0), gdi::CLR_INVALID);
  EXPECT_EQ(MultiSelectObject(&pc, pen), 0u);
  pc.PrintMode = 3;
  EXPECT_EQ(MultiSelectObject(&pc, pen), pen);  // selected by MultiMoveTo
  RECT r{200, -150, 220, -130};
  MultiFillRect(&pc, &r, gdi::get_stock_object(gdi::BLACK_BRUSH));
  // The whole 20 x 20 square is dark; logical rows -150 to -131 are device rows 50 to 69.
  EXPECT_EQ(printer.ink(200, 50, 220, 70), 400);
  EXPECT_EQ(preview.ink(200, 50, 220, 70), 0);
  // MultiMoveTo left the pen selected in both DCs, and it must be out of both before it can be
  // deleted.
  gdi::select_object(printer.dc(), gdi::get_stock_object(gdi::BLACK_PEN));
  gdi::select_object(preview.dc(), gdi::get_stock_object(gdi::BLACK_PEN));
  gdi::delete_object(pen);
}

// The column is signed and its product is truncated before the offset is added: -7 + 100 = 93,
// where truncating the sum 92.5 would give 92. The line is unsigned: read as -1, it would give a y
// near -107 instead of -4401.
TEST(GridTest, LinesCountUnsigned) {
  PrintContext pc{};
  pc.ColPitch = 2.5f;
  pc.LinePitch = 0.000001f;
  pc.LeftOffset = 100;
  pc.TopOffset = 100;
  pc.TopAdjust = 7;
  auto p = yorb::print::grid_point(pc, -3, 0xFFFFFFFFu);
  EXPECT_EQ(p.x, 93);     // trunc(-7.5) = -7
  EXPECT_EQ(p.y, -4401);  // trunc(4294.967... + 107)
  pc.LinePitch = 60.5f;
  EXPECT_EQ(yorb::print::grid_point(pc, 3, 2).y, -228);
}

}  // namespace
}  // namespace printtest
