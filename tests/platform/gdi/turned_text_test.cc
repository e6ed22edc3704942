// Turned text (the font's escapement), device-independent bitmaps drawn
// stretched, and the drawing-call log.
#include <cstring>
#include <vector>

#include "gdi_fixture.h"
#include "platform/gdi/call_trace.h"

namespace gditest {
namespace {

using TurnedTest = GdiTest;

HFONT turned_font(int escapement) {
  return g::create_font(20, 10, escapement, escapement, 400, 0, 0, 0, g::SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ 明朝");
}

// The cell of "AB" (20 x 20 at the top left of (50, 50)) turns about its
// reference point, counter-clockwise as seen on the page.
TEST_F(TurnedTest, TheEscapementTurnsTheTextAboutItsReferencePoint) {
  struct Case {
    int escapement;
    RECT cell;  // where the opaque black cell lands
  } cases[] = {
      {0, {50, 50, 70, 70}},
      {900, {50, 30, 70, 50}},    // runs up
      {1800, {30, 30, 50, 50}},   // upside down, to the left
      {2700, {30, 50, 50, 70}},   // runs down, cell to the left
      {-900, {30, 50, 50, 70}},
  };
  for (const Case& c : cases) {
    HDC dc = canvas(120, 120);
    HFONT f = turned_font(c.escapement);
    g::select_object(dc, f);
    g::set_bk_color(dc, 0);
    g::text_out(dc, 50, 50, "AB", 2);
    const RECT& r = c.cell;
    int inside = count_color(dc, r.left, r.top, r.right, r.bottom, 0);
    EXPECT_GT(inside, 380) << c.escapement;
    EXPECT_LT(count_color(dc, 0, 0, 120, 120, 0) - inside, 40) << c.escapement;
    g::select_object(dc, g::get_stock_object(g::SYSTEM_FONT));
    g::delete_object(f);
    g::delete_dc(dc);
  }
}

// A 2 x 2 DIB, 8 bits per pixel, bottom row first: red green / blue white
// as seen (top row red, green).
struct Dib {
  g::BitmapInfoHeader header{40, 2, 2, 1, 8, 0, 8, 0, 0, 4, 0};
  unsigned char colours[4][4] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}};
  unsigned char bits[8] = {2, 3, 0, 0, 0, 1, 0, 0};  // bottom row: blue white; top row: red green
};

TEST_F(TurnedTest, ADibIsDrawnStretchedAndMirroredByTheSignOfItsExtent) {
  Dib dib;
  HDC dc = canvas(40, 40);
  EXPECT_EQ(g::stretch_dib_bits(dc, 0, 0, 20, 20, 0, 0, 2, 2, dib.bits, &dib.header, g::DIB_RGB_COLORS, g::SRCCOPY), 2);
  EXPECT_EQ(g::get_pixel(dc, 5, 5), g::rgb(255, 0, 0));
  EXPECT_EQ(g::get_pixel(dc, 15, 5), g::rgb(0, 255, 0));
  EXPECT_EQ(g::get_pixel(dc, 5, 15), g::rgb(0, 0, 255));
  EXPECT_EQ(g::get_pixel(dc, 15, 15), g::rgb(255, 255, 255));
  // A negative height on a y-down page mirrors upward from y.
  g::stretch_dib_bits(dc, 20, 40, 20, -20, 0, 0, 2, 2, dib.bits, &dib.header, g::DIB_RGB_COLORS, g::SRCCOPY);
  EXPECT_EQ(g::get_pixel(dc, 25, 25), g::rgb(0, 0, 255));
  EXPECT_EQ(g::get_pixel(dc, 25, 35), g::rgb(255, 0, 0));
  // The source part counts from the bottom-left corner: (0, 0, 1, 1) is
  // the blue pixel.
  g::stretch_dib_bits(dc, 0, 20, 10, 10, 0, 0, 1, 1, dib.bits, &dib.header, g::DIB_RGB_COLORS, g::SRCCOPY);
  EXPECT_EQ(g::get_pixel(dc, 5, 25), g::rgb(0, 0, 255));
  // Formats it does not draw.
  g::BitmapInfoHeader rle = dib.header;
  rle.biCompression = 1;
  EXPECT_EQ(g::stretch_dib_bits(dc, 0, 0, 2, 2, 0, 0, 2, 2, dib.bits, &rle, g::DIB_RGB_COLORS, g::SRCCOPY), 0);
  EXPECT_EQ(g::stretch_dib_bits(dc, 0, 0, 2, 2, 0, 0, 2, 2, dib.bits, &dib.header, 1, g::SRCCOPY), 0);
  EXPECT_EQ(g::live_count(g::ObjectKind::Bitmap), 1u) << "only the canvas's own";
  g::delete_dc(dc);
}

TEST_F(TurnedTest, TheCallLogKeepsFontsModesTextsAndPages) {
  std::vector<std::string> log;
  g::set_call_trace(&log);
  HDC dc = canvas(10, 10);
  HFONT f = turned_font(2700);
  g::set_map_mode(dc, g::MM_LOMETRIC);
  g::text_out(dc, 1, -2, "漢", 2);
  g::set_call_trace(nullptr);
  g::text_out(dc, 1, -2, "x", 1);
  EXPECT_EQ(log, (std::vector<std::string>{"font 20 10 2700 2700 400 128 0 ＭＳ 明朝", "map_mode 2", "text 1 -2 漢"}));
  g::delete_object(f);
  g::delete_dc(dc);
}

}  // namespace
}  // namespace gditest
