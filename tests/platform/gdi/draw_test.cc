/*
 * Draws on small white memory bitmaps and checks the result by counting pixels of an exact colour
 * and probing those at the edges, which pins down the border pixels a call covers. A DC starts
 * with the stock black pen and white brush, and what a test selects, maps or clips stays in force
 * for its later calls, so the order of steps matters. The mapping tests also convert points, which
 * shows the arithmetic on its own.
 */
#include "gdi_fixture.h"

namespace gditest {
namespace {

using DrawTest = GdiTest;

// A COLORREF holds red in its lowest byte and blue in its third, so 0x0000FF is red and 0xFF0000
// is blue.
constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0, kRed = 0x0000FF, kBlue = 0xFF0000;

TEST_F(DrawTest, FillsLeaveOutTheRightAndBottomEdges) {
  HDC dc = canvas(20, 20);
  HBRUSH red = g::create_solid_brush(kRed);
  RECT r{2, 3, 6, 8};
  EXPECT_EQ(g::fill_rect(dc, &r, red), 1);
  // Columns 2 to 5 and rows 3 to 7 are filled.
  EXPECT_EQ(count_color(dc, 0, 0, 20, 20, kRed), 4 * 5);
  EXPECT_EQ(g::get_pixel(dc, 2, 3), kRed);
  EXPECT_EQ(g::get_pixel(dc, 5, 7), kRed);
  EXPECT_EQ(g::get_pixel(dc, 6, 7), kWhite);
  EXPECT_EQ(g::get_pixel(dc, 5, 8), kWhite);
  g::delete_object(red);
}

TEST_F(DrawTest, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
  HDC dc = canvas(20, 20);
  HBRUSH red = g::create_solid_brush(kRed);
  g::select_object(dc, red);
  g::rectangle(dc, 2, 2, 10, 8);
  // Outline on the outermost pixels, inside filled, right/bottom left out.
  EXPECT_EQ(count_color(dc, 0, 0, 20, 20, kBlack), 2 * 8 + 2 * 4);
  // The box covers 8 by 6 pixels; a frame of one pixel on all four sides leaves 6 by 4 inside.
  EXPECT_EQ(count_color(dc, 0, 0, 20, 20, kRed), 6 * 4);
  EXPECT_EQ(g::get_pixel(dc, 9, 7), kBlack);
  EXPECT_EQ(g::get_pixel(dc, 10, 7), kWhite);
  // Without a pen the fill is one pixel smaller to the right and below.
  g::select_object(dc, g::get_stock_object(g::NULL_PEN));
  HBRUSH blue = g::create_solid_brush(kBlue);
  g::select_object(dc, blue);
  // With a pen this box would cover 4 by 4 pixels; here columns and rows 12 to 14 are filled.
  g::rectangle(dc, 12, 12, 16, 16);
  EXPECT_EQ(count_color(dc, 10, 10, 20, 20, kBlue), 3 * 3);
  // The blue brush is still selected, and delete_object refuses a selected object, so a stock
  // brush takes its place first.
  g::select_object(dc, g::get_stock_object(g::WHITE_BRUSH));
  g::delete_object(red);
  g::delete_object(blue);
}

TEST_F(DrawTest, LinesLeaveOutTheirEndPoint) {
  HDC dc = canvas(20, 20);
  g::move_to(dc, 2, 5);
  g::line_to(dc, 12, 5);
  EXPECT_EQ(count_color(dc, 0, 0, 20, 20, kBlack), 10);
  EXPECT_EQ(g::get_pixel(dc, 2, 5), kBlack);
  EXPECT_EQ(g::get_pixel(dc, 11, 5), kBlack);
  EXPECT_EQ(g::get_pixel(dc, 12, 5), kWhite);
  g::line_to(dc, 12, 15);  // from the current position
  // The first line left this pixel white; it is painted now because the second line starts there.
  EXPECT_EQ(g::get_pixel(dc, 12, 5), kBlack);
  EXPECT_EQ(g::get_pixel(dc, 12, 14), kBlack);
  EXPECT_EQ(g::get_pixel(dc, 12, 15), kWhite);
  POINT pos{};
  // The fourth argument receives the position before the move: the second line's end, although
  // that pixel was not drawn.
  g::move_to(dc, 0, 0, &pos);
  EXPECT_EQ(pos.x, 12);
  EXPECT_EQ(pos.y, 15);
}

TEST_F(DrawTest, LinesDrawnBackwardsKeepTheirStartAndLeaveOutTheirEnd) {
  HDC dc = canvas(20, 20);
  g::move_to(dc, 12, 5);
  g::line_to(dc, 2, 5);
  EXPECT_EQ(count_color(dc, 0, 0, 20, 20, kBlack), 10);
  EXPECT_EQ(g::get_pixel(dc, 12, 5), kBlack);
  EXPECT_EQ(g::get_pixel(dc, 3, 5), kBlack);
  EXPECT_EQ(g::get_pixel(dc, 2, 5), kWhite);
  g::move_to(dc, 15, 15);
  g::line_to(dc, 15, 10);
  EXPECT_EQ(g::get_pixel(dc, 15, 15), kBlack);
  EXPECT_EQ(g::get_pixel(dc, 15, 11), kBlack);
  EXPECT_EQ(g::get_pixel(dc, 15, 10), kWhite);
  EXPECT_EQ(count_color(dc, 14, 9, 17, 17, kBlack), 5);
}

TEST_F(DrawTest, PenStylesAndWidths) {
  HDC dc = canvas(60, 20);
  HPEN dot = g::create_pen(g::PS_DOT, 0, kBlack);
  g::select_object(dc, dot);
  g::move_to(dc, 0, 2);
  g::line_to(dc, 60, 2);
  int dots = count_color(dc, 0, 2, 60, 3, kBlack);
  EXPECT_GT(dots, 20);
  EXPECT_LT(dots, 40);  // gaps
  HPEN wide = g::create_pen(g::PS_SOLID, 3, kRed);
  g::select_object(dc, wide);
  g::move_to(dc, 0, 10);
  g::line_to(dc, 60, 10);
  EXPECT_EQ(count_color(dc, 10, 0, 11, 20, kRed), 3);
  g::select_object(dc, g::get_stock_object(g::NULL_PEN));
  g::move_to(dc, 0, 16);
  g::line_to(dc, 60, 16);
  EXPECT_EQ(count_color(dc, 0, 16, 60, 17, kBlack), 0);
  g::select_object(dc, g::get_stock_object(g::BLACK_PEN));
  g::delete_object(dot);
  g::delete_object(wide);
}

TEST_F(DrawTest, ColoursAndPaletteIndexes) {
  HDC dc = canvas(4, 1);
  struct Case {
    COLORREF given, drawn;
  } cases[] = {
      {g::rgb(0x12, 0x34, 0x56), 0x563412},
      {g::palette_index(0), 0x000000},
      {g::palette_index(1), 0x000080},   // dark red
      {g::palette_index(12), 0x808080},
      {g::palette_index(13), 0x0000FF},  // red
      {g::palette_index(16), 0xFF0000},  // blue
      {0x02FFFFFF, 0xFFFFFF},
  };
  for (const auto& c : cases) {
    g::set_pixel(dc, 1, 0, c.given);
    // get_pixel returns the resolved colour: an index comes back as its palette entry, and the
    // high byte 2 of the last case is gone.
    EXPECT_EQ(g::get_pixel(dc, 1, 0), c.drawn) << std::hex << c.given;
  }
  // The bitmap is 4 pixels wide, so x = 4 is the first column outside it.
  EXPECT_EQ(g::get_pixel(dc, 4, 0), g::CLR_INVALID);
  EXPECT_EQ(g::get_pixel(dc, -1, 0), g::CLR_INVALID);
}

TEST_F(DrawTest, LowMetricModeRunsUpwardInTenthsOfMillimetres) {
  HDC dc = canvas(200, 200);  // 96 pixels per inch
  EXPECT_EQ(g::set_map_mode(dc, g::MM_LOMETRIC), g::MM_TEXT);
  HBRUSH red = g::create_solid_brush(kRed);
  // 254 units = one inch = 96 pixels; y grows upwards, so -254 lies 96
  // pixels below the origin.
  RECT r{0, 0, 254, -254};
  g::fill_rect(dc, &r, red);
  EXPECT_EQ(count_color(dc, 0, 0, 200, 200, kRed), 96 * 96);
  POINT p{254, -254};
  // lp_to_dp changes the point in place, here from (254, -254) to (96, 96); the conversion back
  // below starts from that result.
  g::lp_to_dp(dc, &p, 1);
  EXPECT_EQ(p.x, 96);
  EXPECT_EQ(p.y, 96);
  g::dp_to_lp(dc, &p, 1);
  EXPECT_EQ(p.y, -254);
  // The origin can move: the viewport origin is in pixels.
  g::set_viewport_org(dc, 0, 192);
  p = {0, 0};
  g::lp_to_dp(dc, &p, 1);
  EXPECT_EQ(p.y, 192);
  g::delete_dc(dc);
  g::delete_object(red);
}

TEST_F(DrawTest, ScalableModes) {
  HDC dc = canvas(100, 100);
  g::set_map_mode(dc, g::MM_ANISOTROPIC);
  g::set_window_ext(dc, 10, 10);
  g::set_viewport_ext(dc, 100, 50);
  POINT p{5, 5};
  // Each axis scales by viewport extent over window extent: x is 5 * 100 / 10 = 50, y is 5 * 50 /
  // 10 = 25.
  g::lp_to_dp(dc, &p, 1);
  EXPECT_EQ(p.x, 50);
  EXPECT_EQ(p.y, 25);
  g::set_map_mode(dc, g::MM_ISOTROPIC);
  g::set_window_ext(dc, 10, 10);
  g::set_viewport_ext(dc, 100, 50);  // isotropic: both axes take the smaller scale
  p = {10, 10};
  // The ratios are 100 / 10 and 50 / 10; the smaller one, 5, applies to x as well, so 10 becomes
  // 50 on both axes.
  g::lp_to_dp(dc, &p, 1);
  EXPECT_EQ(p.x, 50);
  EXPECT_EQ(p.y, 50);
  // In the fixed modes the extents cannot be changed.
  g::set_map_mode(dc, g::MM_TEXT);
  g::set_window_ext(dc, 2, 2);
  p = {10, 10};
  g::lp_to_dp(dc, &p, 1);
  EXPECT_EQ(p.x, 10);
}

TEST_F(DrawTest, ClippingAndSavedStates) {
  HDC dc = canvas(20, 20);
  HBRUSH red = g::create_solid_brush(kRed);
  int level = g::save_dc(dc);
  EXPECT_EQ(level, 1);
  g::intersect_clip_rect(dc, 5, 5, 10, 10);
  g::set_text_color(dc, kRed);
  RECT all{0, 0, 20, 20};
  g::fill_rect(dc, &all, red);
  EXPECT_EQ(count_color(dc, 0, 0, 20, 20, kRed), 25);
  // Restoring takes back the clip and the text colour together, so the second fill reaches all 400
  // pixels.
  EXPECT_TRUE(g::restore_dc(dc, level));
  EXPECT_EQ(g::get_text_color(dc), kBlack);
  g::fill_rect(dc, &all, red);
  EXPECT_EQ(count_color(dc, 0, 0, 20, 20, kRed), 400);
  EXPECT_FALSE(g::restore_dc(dc, 1));  // nothing saved any more
  g::delete_object(red);
}

TEST_F(DrawTest, BlitsCopyStretchAndCombine) {
  HDC src = canvas(10, 10);
  HBRUSH black = g::create_solid_brush(kBlack);
  RECT sq{0, 0, 5, 5};
  g::fill_rect(src, &sq, black);
  HDC dst = canvas(40, 40);
  EXPECT_TRUE(g::bit_blt(dst, 10, 10, 10, 10, src, 0, 0, g::SRCCOPY));
  EXPECT_EQ(count_color(dst, 0, 0, 40, 40, kBlack), 25);
  EXPECT_EQ(g::get_pixel(dst, 10, 10), kBlack);
  EXPECT_TRUE(g::stretch_blt(dst, 0, 20, 20, 20, src, 0, 0, 10, 10, g::SRCCOPY));
  EXPECT_EQ(count_color(dst, 0, 20, 20, 40, kBlack), 100);  // doubled both ways
  // AND keeps black, OR keeps white, NOTSRCCOPY inverts.
  HDC d2 = canvas(10, 10);
  g::bit_blt(d2, 0, 0, 10, 10, src, 0, 0, g::NOTSRCCOPY);
  // The inverted copy is white in the 5 by 5 corner and black in the other 75 pixels.
  EXPECT_EQ(count_color(d2, 0, 0, 10, 10, kBlack), 75);
  g::bit_blt(d2, 0, 0, 10, 10, src, 0, 0, g::SRCAND);
  // The corner is black in the source and the rest is black in the target, so AND leaves no white.
  EXPECT_EQ(count_color(d2, 0, 0, 10, 10, kBlack), 100);
  g::pat_blt(d2, 0, 0, 10, 10, g::WHITENESS);
  g::bit_blt(d2, 0, 0, 10, 10, src, 0, 0, g::SRCINVERT);
  // XOR onto an all-white target inverts the source, which gives the same 75 as NOTSRCCOPY.
  EXPECT_EQ(count_color(d2, 0, 0, 10, 10, kBlack), 75);
  RECT half{0, 0, 10, 5};
  g::invert_rect(d2, &half);
  // The top five rows held 25 white pixels on the left and 25 black ones on the right; inverting
  // swaps the two halves.
  EXPECT_EQ(count_color(d2, 0, 0, 10, 5, kBlack), 25);
  EXPECT_FALSE(g::bit_blt(dst, 0, 0, 5, 5, src, 0, 0, 0x00123456));  // unknown raster op
  g::delete_object(black);
}

TEST_F(DrawTest, BitmapsRoundTripThroughPng) {
  HDC dc = canvas(30, 20);
  HBRUSH red = g::create_solid_brush(kRed);
  RECT r{5, 5, 15, 10};
  g::fill_rect(dc, &r, red);
  ASSERT_TRUE(g::write_dc_png(dc, out("roundtrip.png")));
  HBITMAP back = g::load_png_bitmap(out("roundtrip.png"));
  ASSERT_NE(back, 0u);
  EXPECT_EQ(g::bitmap_size(back).cx, 30);
  HDC view = g::create_compatible_dc(0);
  g::select_object(view, back);
  EXPECT_EQ(count_color(view, 0, 0, 30, 20, kRed), 50);
  EXPECT_EQ(g::load_png_bitmap("no-such.png"), 0u);
  g::delete_object(red);
}

TEST_F(DrawTest, ShapesStayInsideTheirRectangle) {
  HDC dc = canvas(40, 40);
  HBRUSH red = g::create_solid_brush(kRed);
  g::select_object(dc, red);
  g::ellipse(dc, 0, 0, 20, 20);
  g::round_rect(dc, 20, 20, 40, 40, 8, 8);
  // The shapes lie in two opposite quarters of the canvas; red in the other two would mean that
  // one of them spilled over.
  EXPECT_EQ(count_color(dc, 20, 0, 40, 20, kRed) + count_color(dc, 0, 20, 20, 40, kRed), 0);
  int ellipse = count_color(dc, 0, 0, 20, 20, kRed);
  EXPECT_GT(ellipse, 150);  // about pi * 9 * 9
  EXPECT_LT(ellipse, 300);
  EXPECT_EQ(g::get_pixel(dc, 0, 0), kWhite);  // corners outside the ellipse
  EXPECT_EQ(g::get_pixel(dc, 20, 20), kWhite);  // rounded corner
  EXPECT_EQ(g::get_pixel(dc, 30, 20), kBlack);  // top edge
  POINT tri[] = {{0, 39}, {10, 30}, {19, 39}};
  g::polygon(dc, tri, 3);
  // At row 36 the triangle spans about x = 4 to 16, so this point is well inside.
  EXPECT_EQ(g::get_pixel(dc, 10, 36), kRed);
  g::select_object(dc, g::get_stock_object(g::WHITE_BRUSH));
  g::delete_object(red);
}

}  // namespace
}  // namespace gditest
