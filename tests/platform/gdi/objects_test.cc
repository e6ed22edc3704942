/*
 * Checks the life of drawing handles: creating, counting, selecting into a DC and deleting. The
 * central rule is that an object in use, selected now or held by a saved state, cannot be deleted.
 * select_object returns the handle it replaces, so a caller can put that one back and then delete
 * its own.
 */
#include "gdi_fixture.h"

namespace gditest {
namespace {

using ObjectsTest = GdiTest;

TEST_F(ObjectsTest, LiveHandlesAreCountedPerKind) {
  HPEN pen = g::create_pen(g::PS_DOT, 0, g::palette_index(3));
  HBRUSH brush = g::create_solid_brush(0x0000FF);
  HFONT font = g::create_font(24, 11, 0, 0, 400, 0, 0, 0, g::SHIFTJIS_CHARSET, 0, 0, 0, 0x11, "標準明朝");
  HBITMAP bm = g::create_bitmap(4, 4);
  HDC dc = g::create_compatible_dc(0);
  EXPECT_NE(pen, 0u);
  EXPECT_EQ(g::live_count(g::ObjectKind::Pen), 1u);
  EXPECT_EQ(g::live_count(g::ObjectKind::Brush), 1u);
  EXPECT_EQ(g::live_count(g::ObjectKind::Font), 1u);
  EXPECT_EQ(g::live_count(g::ObjectKind::Bitmap), 1u);
  EXPECT_EQ(g::live_count(g::ObjectKind::Dc), 1u);
  EXPECT_EQ(*g::object_kind(font), g::ObjectKind::Font);
  // The DC is still alive here, but none of these was selected into it, so nothing holds them
  // back.
  for (HGDIOBJ o : {pen, brush, font, bm}) EXPECT_TRUE(g::delete_object(o));
  EXPECT_TRUE(g::delete_dc(dc));
  for (auto k : {g::ObjectKind::Pen, g::ObjectKind::Brush, g::ObjectKind::Font, g::ObjectKind::Bitmap, g::ObjectKind::Dc}) {
    EXPECT_EQ(g::live_count(k), 0u);
  }
  EXPECT_FALSE(g::delete_object(pen));  // already gone
  EXPECT_FALSE(g::object_kind(pen));
}

TEST_F(ObjectsTest, SelectReturnsThePreviousObjectOfItsKind) {
  HDC dc = g::create_compatible_dc(0);
  HPEN pen = g::create_pen(g::PS_SOLID, 2, 0);
  HBRUSH brush = g::create_solid_brush(0);
  // A new DC starts out with stock objects; pen and brush are replaced independently of each
  // other.
  EXPECT_EQ(g::select_object(dc, pen), g::get_stock_object(g::BLACK_PEN));
  EXPECT_EQ(g::select_object(dc, brush), g::get_stock_object(g::WHITE_BRUSH));
  EXPECT_EQ(g::get_current_object(dc, g::ObjectKind::Pen), pen);
  EXPECT_EQ(g::select_object(dc, g::get_stock_object(g::NULL_PEN)), pen);
  EXPECT_EQ(g::select_object(dc, 12345), 0u);  // no such object
  EXPECT_EQ(g::select_object(99999, pen), 0u);  // no such DC
  g::delete_dc(dc);
  g::delete_object(pen);
  g::delete_object(brush);
}

TEST_F(ObjectsTest, SelectedObjectsCannotBeDeleted) {
  HDC dc = g::create_compatible_dc(0);
  HFONT font = g::create_font(-16, 0, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 0, "ＭＳ ゴシック");
  HGDIOBJ old = g::select_object(dc, font);
  EXPECT_FALSE(g::delete_object(font));
  EXPECT_EQ(g::live_count(g::ObjectKind::Font), 1u);
  // A saved state still refers to it.
  g::save_dc(dc);
  // Taking the font out of the DC is not enough while the saved state can bring it back.
  g::select_object(dc, old);
  EXPECT_FALSE(g::delete_object(font));
  // -1 means the state saved last. Restoring it selects the font again, so the font has to be
  // swapped out once more before the delete.
  g::restore_dc(dc, -1);
  EXPECT_EQ(g::get_current_object(dc, g::ObjectKind::Font), font);
  g::select_object(dc, old);
  EXPECT_TRUE(g::delete_object(font));
  // Stock objects survive any delete.
  EXPECT_TRUE(g::delete_object(g::get_stock_object(g::BLACK_BRUSH)));
  EXPECT_NE(g::object_kind(g::get_stock_object(g::BLACK_BRUSH)), std::nullopt);
  g::delete_dc(dc);
}

TEST_F(ObjectsTest, BitmapsBelongToOneMemoryDcAtATime) {
  HDC a = g::create_compatible_dc(0), b = g::create_compatible_dc(0);
  HBITMAP bm = g::create_bitmap(8, 8);
  HGDIOBJ old = g::select_object(a, bm);
  // A memory DC starts with a bitmap of its own, so there is a previous handle to return.
  EXPECT_NE(old, 0u);
  EXPECT_EQ(g::select_object(b, bm), 0u);
  HDC window = g::get_dc(7, 10, 10);
  EXPECT_EQ(g::select_object(window, bm), 0u);
  g::select_object(a, old);
  // Putting the old bitmap back into the first DC released this one for the second.
  EXPECT_NE(g::select_object(b, bm), 0u);
  EXPECT_EQ(g::bitmap_size(bm).cx, 8);
  EXPECT_EQ(g::create_bitmap(0, 5), 0u);
  g::release_dc(7, window);
  g::delete_dc(a);
  g::delete_dc(b);  // the bitmap was selected there: deleting the DC frees it for deletion
  EXPECT_TRUE(g::delete_object(bm));
}

TEST_F(ObjectsTest, StockObjectsAndFontRecords) {
  for (int i : {g::WHITE_BRUSH, g::NULL_BRUSH, g::BLACK_PEN, g::NULL_PEN, g::SYSTEM_FONT, g::DEFAULT_GUI_FONT}) {
    EXPECT_NE(g::get_stock_object(i), 0u) << i;
  }
  EXPECT_EQ(g::get_stock_object(9), 0u);
  // The stock brushes fetched above do not enter the count.
  EXPECT_EQ(g::live_count(g::ObjectKind::Brush), 0u);
  HFONT f = g::create_font(24, 11, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 0x11, "ＭＳ 明朝");
  g::LogFont lf{};
  ASSERT_TRUE(g::get_log_font(f, &lf));
  EXPECT_EQ(lf.lfHeight, 24);
  EXPECT_EQ(lf.lfWidth, 11);
  EXPECT_STREQ(lf.lfFaceName, "ＭＳ 明朝");
  g::delete_object(f);
}

TEST_F(ObjectsTest, ResetDeletesEverything) {
  g::create_pen(0, 0, 0);
  g::create_compatible_dc(0);
  g::get_dc(3, 5, 5);
  g::reset_gdi();
  EXPECT_EQ(g::live_count(g::ObjectKind::Pen), 0u);
  EXPECT_EQ(g::live_count(g::ObjectKind::Dc), 0u);
  // The window's surface was 5 by 5; after the reset its size reads as zero.
  EXPECT_EQ(g::window_surface_size(3).cx, 0);
}

}  // namespace
}  // namespace gditest
