/*
 * Checks how text is measured, matched to a font family and drawn. Apart from the family lookup,
 * the tests make a canvas, select a font of known cell size, and compare extents, metrics or
 * counted pixels with figures worked out from that size. Before a test deletes its font it selects
 * the stock system font, so the font is no longer in use by the DC. Two tests turn fixed metrics
 * off to measure with the real fonts.
 */
#include "gdi_fixture.h"

#include <cstring>

namespace gditest {
namespace {

using TextTest = GdiTest;

HFONT font(int height, int width, const char* face, BYTE pitch = g::FIXED_PITCH) {
  return g::create_font(height, width, 0, 0, 400, 0, 0, 0, g::SHIFTJIS_CHARSET, 0, 0, 0, pitch, face);
}

// The length is in bytes, not characters: the literals are Shift-JIS here, so "漢字" counts 4. The
// size starts at zero, which is what a caller sees if the call writes nothing.
SIZE extent(HDC dc, const char* s) {
  SIZE size{};
  g::get_text_extent_point(dc, s, static_cast<int>(std::strlen(s)), &size);
  return size;
}

TEST_F(TextTest, FixedMetricsMeasureByCells) {
  HDC dc = canvas(10, 10);
  HFONT f = font(24, 11, "標準明朝");
  g::select_object(dc, f);
  g::TextMetric tm{};
  ASSERT_TRUE(g::get_text_metrics(dc, &tm));
  // The parts must agree with each other: ascent 21 and descent 3 make the height of 24, and the
  // widest character takes two average cells, 2 * 11 = 22.
  EXPECT_EQ(tm.tmHeight, 24);
  EXPECT_EQ(tm.tmAscent, 21);
  EXPECT_EQ(tm.tmDescent, 3);
  EXPECT_EQ(tm.tmAveCharWidth, 11);
  EXPECT_EQ(tm.tmMaxCharWidth, 22);
  EXPECT_EQ(tm.tmCharSet, g::SHIFTJIS_CHARSET);
  EXPECT_EQ(tm.tmPitchAndFamily & g::TMPF_FIXED_PITCH, 0);  // the bit means variable pitch
  // A single-byte character, half-width kana included, takes one cell of 11 and a double-byte one
  // takes two, so "A表ソ1" is 1 + 2 + 2 + 1 = 6 cells, or 66. The second byte of both 表 and ソ is
  // 0x5C, a backslash by itself, and must not be measured as a separate character.
  struct Case {
    const char* text;
    LONG width;
  } cases[] = {{"", 0}, {"AB", 22}, {"漢字", 44}, {"ｱｲ", 22}, {"A表ソ1", 66}};
  for (const auto& c : cases) {
    SIZE s = extent(dc, c.text);
    EXPECT_EQ(s.cx, c.width) << c.text;
    EXPECT_EQ(s.cy, 24);
  }
  // Without a width, half the height; a negative height is the character height.
  HFONT g16 = font(-16, 0, "ＭＳ ゴシック");
  g::select_object(dc, g16);
  EXPECT_EQ(extent(dc, "abc").cx, 24);
  EXPECT_EQ(extent(dc, "abc").cy, 16);
  g::select_object(dc, g::get_stock_object(g::SYSTEM_FONT));
  g::delete_object(f);
  g::delete_object(g16);
}

TEST_F(TextTest, MeasuresInLogicalUnits) {
  HDC dc = canvas(10, 10);
  g::set_map_mode(dc, g::MM_LOMETRIC);
  HFONT f = font(-60, 0, "ＭＳ 明朝");  // 6 mm
  g::select_object(dc, f);
  SIZE s = extent(dc, "漢字");
  // One unit is 0.1 mm in this mode, so two full-width characters of 60 units are 120 wide. The
  // tolerance leaves room for rounding to pixels.
  EXPECT_NEAR(s.cy, 60, 2);
  EXPECT_NEAR(s.cx, 120, 4);
  g::select_object(dc, g::get_stock_object(g::SYSTEM_FONT));
  g::delete_object(f);
}

TEST_F(TextTest, FaceNamesMapOntoTheIpaFonts) {
  // A known face name settles the family even when the pitch is 0. For an unknown or empty name
  // the flags decide: roman gives Mincho, swiss gives Gothic, and variable pitch the proportional
  // variant.
  struct Case {
    const char* face;
    BYTE pitch;
    const char* family;
  } cases[] = {
      {"ＭＳ 明朝", g::FIXED_PITCH, "IPAMincho"},
      {"標準明朝", g::FIXED_PITCH, "IPAMincho"},
      {"ＭＳ 明朝 (TrueType)", 0, "IPAMincho"},
      {"ＭＳ Ｐ明朝", g::VARIABLE_PITCH, "IPAPMincho"},
      {"ＭＳ ゴシック", g::FIXED_PITCH, "IPAGothic"},
      {"ＭＳ Ｐゴシック", 0, "IPAPGothic"},
      {"MS Gothic", 0, "IPAGothic"},
      {"No Such Face", g::FIXED_PITCH | g::FF_ROMAN, "IPAMincho"},
      {"", g::VARIABLE_PITCH | g::FF_SWISS, "IPAPGothic"},
  };
  for (const auto& c : cases) {
    g::LogFont lf{};
    std::strncpy(lf.lfFaceName, c.face, sizeof lf.lfFaceName - 1);
    lf.lfPitchAndFamily = c.pitch;
    EXPECT_EQ(g::resolve_family(lf), c.family) << c.face;
  }
}

TEST_F(TextTest, RealFontsKeepTheAskedCellHeight) {
  g::set_fixed_metrics(false);
  HDC dc = canvas(10, 10);
  for (const char* face : {"ＭＳ 明朝", "ＭＳ ゴシック"}) {
    HFONT f = font(24, 11, face);
    g::select_object(dc, f);
    g::TextMetric tm{};
    g::get_text_metrics(dc, &tm);
    EXPECT_EQ(tm.tmHeight, 24) << face;
    EXPECT_EQ(tm.tmAveCharWidth, 11) << face;
    EXPECT_NEAR(tm.tmMaxCharWidth, 22, 1) << face;
    // Eight single-byte cells of 11 and one double-byte cell of 22 make 110.
    EXPECT_NEAR(extent(dc, "ABCD1234あ").cx, 8 * 11 + 22, 2) << face;  // the suite's sample width
    g::select_object(dc, g::get_stock_object(g::SYSTEM_FONT));
    g::delete_object(f);
  }
}

// A font larger than the font engine makes (more than 65,535 pixels to
// the em) measures and draws nothing, and every size of its face made
// after it measures as before: the refusal does not stay with the face.
TEST_F(TextTest, AFontTooLargeToMakeSpoilsNoOtherSize) {
  g::set_fixed_metrics(false);
  HDC dc = canvas(10, 10);
  // 65535 is the largest size still made; the other two lie beyond the limit.
  for (int height : {65535, 70000, 200000}) {
    HFONT big = g::create_font(height, 0, 0, 0, 400, 0, 0, 0, g::SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ Ｐ明朝");
    g::select_object(dc, big);
    LONG width = extent(dc, "漢").cx;
    if (height == 65535) {
      EXPECT_NEAR(width, 65535, 700);
    } else {
      EXPECT_EQ(width, 0) << height;
    }
    // Drawing with a font that could not be made still reports success; it just leaves no text.
    EXPECT_TRUE(g::text_out(dc, 0, 0, "漢", 2)) << height;
    // Made from the same face while the big font still exists, so a failure remembered with the
    // face would show up in this width.
    HFONT small = g::create_font(200, 0, 0, 0, 400, 0, 0, 0, g::SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ Ｐ明朝");
    g::select_object(dc, small);
    EXPECT_NEAR(extent(dc, "漢").cx, 200, 2) << "after " << height;
    g::select_object(dc, g::get_stock_object(g::SYSTEM_FONT));
    g::delete_object(big);
    g::delete_object(small);
  }
}

TEST_F(TextTest, TextIsDrawnInItsCell) {
  HDC dc = canvas(120, 40);
  HFONT f = font(20, 10, "ＭＳ ゴシック");
  g::select_object(dc, f);
  g::set_bk_mode(dc, g::TRANSPARENT);
  g::text_out(dc, 10, 10, "漢字AB", 6);  // six cells of 10 pixels
  EXPECT_GT(count_dark(dc, 10, 10, 70, 30), 60);
  // Three bands above, to the right of and below the text must stay free of ink.
  EXPECT_EQ(count_dark(dc, 0, 0, 120, 10) + count_dark(dc, 70, 0, 120, 40) + count_dark(dc, 0, 30, 120, 40), 0);
  // Opaque background fills exactly the text's cell.
  g::set_bk_mode(dc, g::OPAQUE);
  g::set_bk_color(dc, 0x0000FF);
  g::text_out(dc, 80, 0, "x", 1);
  // The cell is 10 x 20 = 200 pixels. Glyph and background pixels both differ from white, so the
  // count does not depend on the glyph's shape.
  EXPECT_EQ(count(dc, 80, 0, 90, 20, [](COLORREF p) { return p != 0xFFFFFF; }), 200);
  EXPECT_EQ(g::get_pixel(dc, 90, 5), 0xFFFFFFu);
  g::select_object(dc, g::get_stock_object(g::SYSTEM_FONT));
  g::delete_object(f);
}

TEST_F(TextTest, AlignmentAndCurrentPosition) {
  HDC dc = canvas(100, 60);
  HFONT f = font(20, 10, "ＭＳ ゴシック");
  g::select_object(dc, f);
  g::set_bk_color(dc, 0);  // a black cell shows where the text went
  g::set_text_align(dc, g::TA_RIGHT | g::TA_BOTTOM);
  g::text_out(dc, 50, 40, "ab", 2);
  // The reference point is the cell's bottom right corner, so two cells of 10 x 20 cover x 30 to
  // 50 and y 20 to 40. Equal counts mean no black lies outside; the next check rules out both
  // being zero.
  EXPECT_EQ(count_color(dc, 30, 20, 50, 40, 0), count_color(dc, 0, 0, 100, 60, 0));
  EXPECT_GT(count_color(dc, 30, 20, 50, 40, 0), 300);
  g::set_text_align(dc, g::TA_UPDATECP);
  g::move_to(dc, 5, 0);
  // With TA_UPDATECP the coordinates given here are ignored: text starts at the current position,
  // x = 5, and moves it on by 3 * 10 to 35. The next move_to hands back that old position.
  g::text_out(dc, 0, 0, "abc", 3);
  POINT p{};
  g::move_to(dc, 0, 0, &p);
  EXPECT_EQ(p.x, 35);
  g::select_object(dc, g::get_stock_object(g::SYSTEM_FONT));
  g::delete_object(f);
}

TEST_F(TextTest, DrawTextLaysOutLinesInTheRectangle) {
  HDC dc = canvas(200, 100);
  HFONT f = font(20, 10, "ＭＳ ゴシック");
  g::select_object(dc, f);
  // Measuring only: word breaks at blanks and between double-byte characters.
  struct Case {
    const char* text;
    UINT flags;
    LONG width;  // of the rectangle given
    // Cells are 10 x 20, so right is the longest line and bottom the line count times 20. "\r\n"
    // is one break, "&&" measures as one character unless DT_NOPREFIX is set, and a tab reaches
    // column 8, giving 80 + 10 = 90.
    LONG right, bottom;
  } cases[] = {
      {"one line", g::DT_SINGLELINE, 200, 80, 20},
      {"a\r\nbb\nccc", 0, 200, 30, 60},
      {"aaa bbb ccc", g::DT_WORDBREAK, 70, 70, 40},  // "aaa bbb" / "ccc"
      {"漢字漢字漢字", g::DT_WORDBREAK, 65, 60, 40},  // three characters per line
      {"&File", 0, 200, 40, 20},                      // the prefix takes no room
      {"&&", 0, 200, 10, 20},
      {"a&&b", g::DT_NOPREFIX, 200, 40, 20},
      {"\tx", g::DT_EXPANDTABS, 200, 90, 20},
  };
  for (const auto& c : cases) {
    // The width is an input, needed for word breaks; the bottom starts at 0 and must be filled in
    // by the call.
    RECT r{0, 0, c.width, 0};
    int h = g::draw_text(dc, c.text, -1, &r, c.flags | g::DT_CALCRECT);
    EXPECT_EQ(r.right, c.right) << c.text;
    EXPECT_EQ(r.bottom, c.bottom) << c.text;
    EXPECT_EQ(h, c.bottom) << c.text;
  }
  EXPECT_EQ(count_dark(dc, 0, 0, 200, 100), 0);  // nothing drawn while measuring
  // Centred in both directions on one line, and clipped to the rectangle.
  g::set_bk_color(dc, 0);
  RECT box{0, 0, 100, 60};
  // The text is 20 x 20, so it starts at (100 - 20) / 2 = 40 and (60 - 20) / 2 = 20.
  g::draw_text(dc, "ab", 2, &box, g::DT_CENTER | g::DT_VCENTER | g::DT_SINGLELINE);
  EXPECT_EQ(count_color(dc, 40, 20, 60, 40, 0), count_color(dc, 0, 0, 200, 100, 0));
  // Room for one and a half of the six cells; the black background would reveal anything drawn
  // past x = 135.
  RECT narrow{120, 0, 135, 20};
  g::draw_text(dc, "abcdef", 6, &narrow, g::DT_LEFT);
  EXPECT_EQ(count_color(dc, 135, 0, 200, 20, 0), 0);
  g::select_object(dc, g::get_stock_object(g::SYSTEM_FONT));
  g::delete_object(f);
}

}  // namespace
}  // namespace gditest
