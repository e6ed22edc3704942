#include <cstdlib>

#include "gdi_fixture.h"

namespace gditest {
namespace {

using WindowSurfaceTest = GdiTest;

// A small form: a caption strip with text, a framed field with text, and
// a child button composed at (100, 60).
void draw_form(HWND frame, HWND button) {
  HDC dc = g::get_dc(frame, 160, 100);
  HBRUSH face = g::create_solid_brush(g::rgb(0xD4, 0xD0, 0xC8));
  HBRUSH navy = g::create_solid_brush(g::rgb(0, 0, 0x80));
  RECT all{0, 0, 160, 100}, caption{0, 0, 160, 20};
  g::fill_rect(dc, &all, face);
  g::fill_rect(dc, &caption, navy);
  HFONT f = g::create_font(16, 8, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 1, "ＭＳ ゴシック");
  g::select_object(dc, f);
  g::set_bk_mode(dc, g::TRANSPARENT);
  g::set_text_color(dc, g::rgb(255, 255, 255));
  g::text_out(dc, 4, 2, "検索 F1", 7);
  g::select_object(dc, g::get_stock_object(g::WHITE_BRUSH));
  g::rectangle(dc, 8, 28, 152, 52);
  g::set_text_color(dc, 0);
  g::text_out(dc, 12, 32, "互換品番", 8);
  HDC b = g::get_dc(button, 50, 30);
  RECT br{0, 0, 50, 30};
  g::fill_rect(b, &br, face);
  g::select_object(b, g::get_stock_object(g::NULL_BRUSH));
  g::rectangle(b, 0, 0, 50, 30);
  g::select_object(b, f);
  g::set_bk_mode(b, g::TRANSPARENT);
  g::draw_text(b, "終了", 4, &br, g::DT_CENTER | g::DT_VCENTER | g::DT_SINGLELINE);
  g::select_object(b, g::get_stock_object(g::SYSTEM_FONT));
  g::select_object(dc, g::get_stock_object(g::SYSTEM_FONT));
  g::release_dc(button, b);
  g::release_dc(frame, dc);
  g::delete_object(f);
  g::delete_object(face);
  g::delete_object(navy);
}

TEST_F(WindowSurfaceTest, FormMatchesTheReferencePicture) {
  draw_form(10, 11);
  ASSERT_TRUE(g::write_window_png(10, out("form.png"), {{11, 100, 60}}));
  std::string reference = std::string(GDI_REFERENCE_DIR) + "/form.png";
  if (std::getenv("YORB_UPDATE_REFERENCE")) g::write_window_png(10, reference, {{11, 100, 60}});
  HBITMAP got = g::load_png_bitmap(out("form.png"));
  HBITMAP want = g::load_png_bitmap(reference);
  ASSERT_NE(want, 0u) << reference;
  ASSERT_EQ(g::bitmap_size(got).cx, g::bitmap_size(want).cx);
  ASSERT_EQ(g::bitmap_size(got).cy, g::bitmap_size(want).cy);
  HDC a = g::create_compatible_dc(0), b = g::create_compatible_dc(0);
  g::select_object(a, got);
  g::select_object(b, want);
  // Glyph edges may shade differently with another font build: compare
  // with a tolerance, and allow a few differing pixels.
  int differing = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 160; ++x) {
      COLORREF p = g::get_pixel(a, x, y), q = g::get_pixel(b, x, y);
      int d = std::abs(g::red_of(p) - g::red_of(q)) + std::abs(g::green_of(p) - g::green_of(q)) +
              std::abs(g::blue_of(p) - g::blue_of(q));
      differing += d > 96 ? 1 : 0;
    }
  }
  EXPECT_LT(differing, 160);  // 1 % of the picture
  // The shapes themselves are exact.
  EXPECT_EQ(g::get_pixel(a, 150, 10), g::rgb(0, 0, 0x80));
  EXPECT_EQ(g::get_pixel(a, 8, 40), 0u);            // field frame
  EXPECT_EQ(g::get_pixel(a, 140, 40), 0xFFFFFFu);   // field inside
  EXPECT_EQ(g::get_pixel(a, 100, 75), 0u);          // button frame, at its place
  EXPECT_EQ(g::get_pixel(a, 99, 75), g::rgb(0xD4, 0xD0, 0xC8));
  EXPECT_GT(count_dark(a, 110, 66, 140, 84), 30);   // the button's caption
}

TEST_F(WindowSurfaceTest, SurfacesFollowTheirWindows) {
  EXPECT_EQ(g::get_dc(5), 0u);  // no surface yet
  HDC dc = g::get_dc(5, 20, 10);
  HBRUSH red = g::create_solid_brush(0x0000FF);
  RECT r{0, 0, 20, 10};
  g::fill_rect(dc, &r, red);
  g::release_dc(5, dc);
  EXPECT_EQ(g::live_count(g::ObjectKind::Dc), 0u);
  // A larger size keeps the old pixels and adds white.
  HDC bigger = g::get_dc(5, 40, 10);
  EXPECT_EQ(g::window_surface_size(5).cx, 40);
  EXPECT_EQ(count_color(bigger, 0, 0, 40, 10, 0x0000FF), 200);
  EXPECT_EQ(g::get_pixel(bigger, 30, 5), 0xFFFFFFu);
  EXPECT_EQ(g::release_dc(6, bigger), 0);  // not its window
  EXPECT_EQ(g::release_dc(5, bigger), 1);
  HDC again = g::get_dc(5);
  EXPECT_EQ(g::get_pixel(again, 0, 0), 0x0000FFu);
  EXPECT_TRUE(g::destroy_window_surface(5));
  EXPECT_FALSE(g::fill_rect(again, &r, red) && g::get_pixel(again, 0, 0) != g::CLR_INVALID);
  g::release_dc(5, again);
  EXPECT_FALSE(g::write_window_png(5, out("gone.png")));
  g::delete_object(red);
}

}  // namespace
}  // namespace gditest
