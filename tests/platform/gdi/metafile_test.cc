#include "gdi_fixture.h"

namespace gditest {
namespace {

using MetafileTest = GdiTest;

constexpr COLORREF kRed = 0x0000FF;

// Records a page: a red box, a framed rectangle with a pen of its own and
// a line of text, all in logical units.
HMETAFILE record_page() {
  HDC mf = g::create_metafile_dc();
  HBRUSH red = g::create_solid_brush(kRed);
  RECT box{10, 10, 30, 30};
  g::fill_rect(mf, &box, red);
  HPEN pen = g::create_pen(g::PS_SOLID, 0, 0xFF0000);
  HGDIOBJ old_pen = g::select_object(mf, pen);
  HGDIOBJ old_brush = g::select_object(mf, g::get_stock_object(g::NULL_BRUSH));
  g::rectangle(mf, 40, 10, 80, 30);
  HFONT f = g::create_font(20, 10, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 1, "ＭＳ 明朝");
  HGDIOBJ old_font = g::select_object(mf, f);
  g::set_bk_mode(mf, g::TRANSPARENT);
  g::text_out(mf, 10, 40, "印字", 4);
  g::select_object(mf, old_pen);
  g::select_object(mf, old_brush);
  g::select_object(mf, old_font);
  HMETAFILE h = g::close_metafile(mf);
  // The metafile keeps its own copies: the caller's objects can go.
  EXPECT_TRUE(g::delete_object(red));
  EXPECT_TRUE(g::delete_object(pen));
  EXPECT_TRUE(g::delete_object(f));
  return h;
}

TEST_F(MetafileTest, ReplaysOntoAnyDcAnyNumberOfTimes) {
  HMETAFILE page = record_page();
  ASSERT_NE(page, 0u);
  EXPECT_GT(g::metafile_record_count(page), 8);
  EXPECT_EQ(g::live_count(g::ObjectKind::Dc), 0u);
  for (int round = 0; round < 2; ++round) {
    HDC dc = canvas(100, 80);
    EXPECT_TRUE(g::play_metafile(dc, page));
    EXPECT_EQ(count_color(dc, 0, 0, 100, 80, kRed), 400);
    EXPECT_EQ(g::get_pixel(dc, 40, 20), 0xFF0000u);  // the blue frame
    EXPECT_EQ(g::get_pixel(dc, 60, 20), 0xFFFFFFu);  // hollow inside
    EXPECT_GT(count_dark(dc, 10, 40, 50, 60), 40);   // the text
    g::delete_dc(dc);
  }
  // Playing leaves no objects behind and the DC as it was.
  EXPECT_EQ(g::live_count(g::ObjectKind::Pen), 0u);
  EXPECT_EQ(g::live_count(g::ObjectKind::Brush), 0u);
  EXPECT_EQ(g::live_count(g::ObjectKind::Font), 0u);
  EXPECT_TRUE(g::delete_metafile(page));
  EXPECT_FALSE(g::delete_metafile(page));
  EXPECT_EQ(g::live_count(g::ObjectKind::Metafile), 0u);
}

TEST_F(MetafileTest, FollowsTheTargetsMapping) {
  // A page drawn in low-metric units plays at the target's resolution.
  HDC mf = g::create_metafile_dc();
  HBRUSH red = g::create_solid_brush(kRed);
  RECT inch{0, 0, 254, -254};
  g::fill_rect(mf, &inch, red);
  HMETAFILE page = g::close_metafile(mf);
  HDC dc = canvas(200, 200);
  g::set_map_mode(dc, g::MM_LOMETRIC);
  HGDIOBJ font = g::get_current_object(dc, g::ObjectKind::Font);
  g::play_metafile(dc, page);
  EXPECT_EQ(count_color(dc, 0, 0, 200, 200, kRed), 96 * 96);
  EXPECT_EQ(g::get_map_mode(dc), g::MM_LOMETRIC);
  EXPECT_EQ(g::get_current_object(dc, g::ObjectKind::Font), font);
  ASSERT_TRUE(g::write_metafile_png(page, out("inch.png"), 120, 120, g::MM_LOMETRIC));
  g::delete_object(red);
}

TEST_F(MetafileTest, BlitsKeepThePixelsOfTheirTime) {
  HDC src = canvas(10, 10);
  HBRUSH red = g::create_solid_brush(kRed);
  RECT all{0, 0, 10, 10};
  g::fill_rect(src, &all, red);
  HDC mf = g::create_metafile_dc();
  g::bit_blt(mf, 5, 5, 10, 10, src, 0, 0, g::SRCCOPY);
  g::pat_blt(src, 0, 0, 10, 10, g::WHITENESS);  // changed after recording
  HMETAFILE page = g::close_metafile(mf);
  HDC dc = canvas(30, 30);
  g::play_metafile(dc, page);
  EXPECT_EQ(count_color(dc, 0, 0, 30, 30, kRed), 100);
  EXPECT_EQ(g::get_pixel(dc, 5, 5), kRed);
  g::delete_object(red);
}

TEST_F(MetafileTest, MeasuresLikeTheScreen) {
  HDC mf = g::create_metafile_dc();
  HFONT f = g::create_font(20, 10, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 1, "ＭＳ ゴシック");
  g::select_object(mf, f);
  SIZE s{};
  g::get_text_extent_point(mf, "abc", 3, &s);
  EXPECT_EQ(s.cx, 30);
  EXPECT_EQ(g::get_pixel(mf, 0, 0), g::CLR_INVALID);
  EXPECT_EQ(g::get_device_caps(mf, g::TECHNOLOGY), g::DT_METAFILE);
  g::select_object(mf, g::get_stock_object(g::SYSTEM_FONT));
  g::delete_metafile(g::close_metafile(mf));
  EXPECT_EQ(g::close_metafile(mf), 0u);  // closed once only
  EXPECT_TRUE(g::delete_object(f));
}

}  // namespace
}  // namespace gditest
