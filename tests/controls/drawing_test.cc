// Pixels of the frame, the guide button's rows, the label's pieces, the
// "&" rules and the own fonts of Cmd and Panel, on small memory surfaces
// (pictures left in controls_out/ for a person to look at).
#include <filesystem>

#include "controls/factories.h"
#include "controls/input_field.h"
#include "olec_fixture.h"
#include "platform/win/system_metrics.h"

namespace olectest {
namespace {

using com::Variant;
namespace d = yorbolec::dispid;

// Draws single controls, without a window, onto small white bitmaps and judges the result by its
// pixels. Each test sets properties through draw(), then either compares exact colours, or counts
// and locates pixels that match a colour predicate. Where glyph shapes are not known in advance,
// two pictures are compared with each other instead. Fixed font metrics are switched on before
// each test and off after it, with the GDI state reset both times, so no test inherits fonts,
// surfaces or screen size from another.
class Drawing : public ::testing::Test {
 protected:
  void SetUp() override {
    g::reset_gdi();
    g::set_fixed_metrics(true);
  }
  void TearDown() override {
    win::reset_window_system();
    g::set_fixed_metrics(false);
    g::reset_gdi();
  }
  // The control drawn alone on a fresh white surface of its size.
  HDC draw(Kind kind, int w, int h, std::vector<std::pair<com::DISPID, Variant>> props, const char* png = nullptr) {
    // init_new comes first so that the listed properties override the defaults it sets.
    auto c = yorbolec::make_control(kind);
    c->init_new();
    for (auto& [id, v] : props) EXPECT_EQ(c->put_property(id, v), com::S_OK);
    HDC dc = g::create_compatible_dc(0);
    g::select_object(dc, g::create_bitmap(w, h));
    // A known background, so that pixels the control leaves untouched read as white.
    g::pat_blt(dc, 0, 0, w, h, g::WHITENESS);
    c->draw(dc, RECT{0, 0, w, h});
    if (png) {
      std::filesystem::create_directories("controls_out");
      g::write_dc_png(dc, std::string("controls_out/") + png);
    }
    return dc;
  }
  template <class P>
  static int count(HDC dc, int x0, int y0, int x1, int y1, P pred) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pred(g::get_pixel(dc, x, y)) ? 1 : 0;
    return n;
  }
  // A range, not one exact value, so that blended glyph edges near full blue count too.
  static bool blue(COLORREF c) { return g::blue_of(c) > 160 && g::red_of(c) < 100 && g::green_of(c) < 100; }
  static bool dark(COLORREF c) { return g::red_of(c) + g::green_of(c) + g::blue_of(c) < 200; }
  // Rows [first, last] that hold a pixel matching `pred`.
  template <class P>
  static std::pair<int, int> rows_with(HDC dc, int w, int h, P pred) {
    // Both stay -1 when no row matches, which callers use as "nothing drawn".
    int first = -1, last = -1;
    for (int y = 0; y < h; ++y)
      if (count(dc, 0, y, w, y + 1, pred)) {
        if (first < 0) first = y;
        last = y;
      }
    return {first, last};
  }
};

// W white, G grey, B the back colour.
std::vector<std::string> picture(HDC dc, int w, int h) {
  std::vector<std::string> rows;
  for (int y = 0; y < h; ++y) {
    std::string r;
    for (int x = 0; x < w; ++x) {
      COLORREF c = g::get_pixel(dc, x, y);
      // Any other colour becomes '?', so an unexpected shade fails the comparison and is visible
      // in its output.
      r += c == g::rgb(255, 255, 255) ? 'W' : c == g::rgb(128, 128, 128) ? 'G' : c == g::rgb(255, 0, 0) ? 'B' : '?';
    }
    rows.push_back(r);
  }
  return rows;
}

TEST_F(Drawing, BevelsMatchTheReferencePictures) {
  // A COLORREF keeps red in its lowest byte, so this is the same colour that picture() shows as B.
  const uint32_t red = 0x000000FF;
  // The top and left edges are white, the right and bottom ones grey. The top right and bottom
  // left corners show how the edges meet: column 7 of the top row stays in the back colour, and
  // the bottom edge covers the whole width.
  HDC raised = draw(Kind::Item, 8, 6, {{com::DISPID_BACKCOLOR, Variant::color(red)}, {d::BevelWidth, Variant::i2(1)}});
  EXPECT_EQ(picture(raised, 8, 6), (std::vector<std::string>{"WWWWWWWB", "WBBBBBBG", "WBBBBBBG", "WBBBBBBG",
                                                               "BBBBBBBG", "GGGGGGGG"}));
  HDC inset = draw(Kind::Output, 8, 6, {{com::DISPID_BACKCOLOR, Variant::color(red)}, {d::BevelWidth, Variant::i2(1)}});
  EXPECT_EQ(picture(inset, 8, 6), (std::vector<std::string>{"GGGGGGGB", "GBBBBBBW", "GBBBBBBW", "GBBBBBBW",
                                                              "BBBBBBBW", "WWWWWWWW"}));
  HDC three = draw(Kind::Panel, 10, 10, {{com::DISPID_BACKCOLOR, Variant::color(red)}, {d::BevelWidth, Variant::i2(3)}},
                   "bevel3.png");
  // A middle row has three white, four back-coloured and three grey pixels, which make up the
  // width of 10.
  EXPECT_EQ(picture(three, 10, 10)[4], "WWWBBBBGGG");
  EXPECT_EQ(picture(three, 10, 10)[9], "GGGGGGGGGG");
  // Row 7 is the first of the three bottom rows. The corner is cut diagonally: one white pixel,
  // one of the back colour, then grey, and by row 9 the grey reaches column 0.
  EXPECT_EQ(picture(three, 10, 10)[7], "WBGGGGGGGG");
  // Zero and negative widths both mean no frame at all.
  for (int bevel : {0, -1}) {
    HDC none = draw(Kind::Item, 8, 6, {{com::DISPID_BACKCOLOR, Variant::color(red)}, {d::BevelWidth, Variant::i2(bevel)}});
    for (auto& row : picture(none, 8, 6)) EXPECT_EQ(row, "BBBBBBBB");
  }
}

TEST_F(Drawing, GuideButtonDrawsTwoRowsUpToAnInnerHeightOf26AndThreeFrom27) {
  // Inner height = height - 2 x bevel.
  struct Case {
    const char* caption;
    int height;
    int first_key_row, last_key_row;  // where the blue key names may lie
    bool keys;
  };
  // The bevel is left at its default of 2, so heights 30 and 31 give inner heights 26 and 27, the
  // two sides of the switch from two rows to three.
  const Case cases[] = {
      {"取消", 30, 16, 28, true},  // two rows of 12 from 4: ESC in row 2
      {"取消", 31, 12, 20, true},  // three rows of 8 from 4: ESC in row 2, blanks in row 3
      {"戻る", 31, 20, 29, true},  // three rows: blanks in row 2, F12 in row 3
      {"ＯＫ ", 31, 0, 0, false},   // not a label: no key names
      {"", 30, 0, 0, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.caption) + " " + std::to_string(c.height));
    HDC dc = draw(Kind::Action, 60, c.height,
                  {{com::DISPID_CAPTION, Variant::text(c.caption)}, {com::DISPID_BACKCOLOR, Variant::color(0x00FFFFFF)}},
                  "guide.png");
    // On a white back colour the key names are the only blue pixels, so the rows found are theirs.
    auto [first, last] = rows_with(dc, 60, c.height, blue);
    if (!c.keys) {
      EXPECT_EQ(first, -1);
      continue;
    }
    // Stops here when nothing blue was found, since a last row of -1 would pass the upper limit
    // below.
    ASSERT_GE(first, 0);
    EXPECT_GE(first, c.first_key_row);
    EXPECT_LE(last, c.last_key_row);
  }
}

TEST_F(Drawing, LabelCutsItsCaptionIntoLinePiecesByBytes) {
  std::vector<std::pair<com::DISPID, Variant>> common = {{com::DISPID_BACKCOLOR, Variant::color(0x00FFFFFF)},
                                                         {com::DISPID_FORECOLOR, Variant::color(0)},
                                                         {d::Alignment, Variant::i2(0)},
                                                         {d::BevelWidth, Variant::i2(0)}};
  auto with = [&](std::vector<std::pair<com::DISPID, Variant>> more) {
    auto all = common;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  HDC six = draw(Kind::Item, 120, 60, with({{com::DISPID_CAPTION, Variant::text("ABCDEF")}, {d::Line, Variant::i2(2)}}),
                 "item_lines.png");
  HDC seven = draw(Kind::Item, 120, 60, with({{com::DISPID_CAPTION, Variant::text("ABCDEFG")}, {d::Line, Variant::i2(2)}}));
  // With two lines on a height of 60, each piece has its own half, split at row 30.
  int upper = count(six, 0, 0, 120, 30, dark), lower = count(six, 0, 30, 120, 60, dark);
  EXPECT_GT(upper, 0);
  EXPECT_GT(lower, 0);
  // The seventh letter is not drawn: the same pixels as with six.
  EXPECT_EQ(count(seven, 0, 0, 120, 60, dark), upper + lower);
  HDC none = draw(Kind::Item, 120, 60, with({{com::DISPID_CAPTION, Variant::text("ABCDEF")}, {d::Line, Variant::i2(0)}}));
  EXPECT_EQ(count(none, 0, 0, 120, 60, dark), 0);
}

TEST_F(Drawing, OutputShowsTheAmpersandAndItemUnderlinesTheNextCharacter) {
  std::vector<std::pair<com::DISPID, Variant>> p = {{com::DISPID_CAPTION, Variant::text("A&B")},
                                                    {com::DISPID_BACKCOLOR, Variant::color(0x00FFFFFF)},
                                                    {com::DISPID_FORECOLOR, Variant::color(0)},
                                                    {d::Alignment, Variant::i2(1)},
                                                    {d::BevelWidth, Variant::i2(0)}};
  HDC out = draw(Kind::Output, 100, 24, p, "output_amp.png");
  HDC item = draw(Kind::Item, 100, 24, p, "item_amp.png");
  // The width from the first to the last column with ink, gaps between letters included.
  auto columns = [&](HDC dc) {
    int first = -1, last = -1;
    for (int x = 0; x < 100; ++x)
      if (count(dc, x, 0, x + 1, 24, dark)) {
        if (first < 0) first = x;
        last = x;
      }
    return last - first + 1;
  };
  // Three characters against two.
  EXPECT_GT(columns(out), columns(item) * 5 / 4);
}

// Item's "&" underlines the character after it and nothing else: what
// "A&B" draws beyond "AB" lies under the B's columns, not under the A.
TEST_F(Drawing, TheItemsUnderlineLiesUnderTheMarkedCharacterOnly) {
  auto item = [&](const char* caption) {
    return draw(Kind::Item, 100, 24,
                {{com::DISPID_CAPTION, Variant::text(caption)},
                 {com::DISPID_BACKCOLOR, Variant::color(0x00FFFFFF)},
                 {com::DISPID_FORECOLOR, Variant::color(0)},
                 {d::Alignment, Variant::i2(1)},
                 {d::BevelWidth, Variant::i2(0)}});
  };
  struct Case {
    const char* marked;   // with the "&"
    const char* plain;    // the same text without it
    const char* before;   // the text before the marked character
  };
  const Case cases[] = {{"A&B", "AB", "A"}, {"&AB", "AB", ""}, {"AB&C", "ABC", "AB"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marked);
    // The three pictures can be compared column by column only because their text starts at the
    // same place, so they must share size, font and alignment.
    HDC marked = item(c.marked), plain = item(c.plain), before = item(c.before);
    // The marked character's columns: ink in the plain text right of what
    // comes before it.
    int before_right = -1;
    for (int x = 0; x < 100; ++x)
      if (count(before, x, 0, x + 1, 24, dark)) before_right = x;
    int char_left = -1, char_right = -1;
    // Ends at the first blank column after the ink, so for "&AB" it measures the A and does not
    // run on into the B.
    for (int x = before_right + 1; x < 100 && char_right < 0; ++x) {
      bool ink = count(plain, x, 0, x + 1, 24, dark) > 0;
      if (ink && char_left < 0) char_left = x;
      if (!ink && char_left >= 0) char_right = x - 1;
    }
    ASSERT_GE(char_left, 0);
    int under_left = 100, under_right = -1, under = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 100; ++x)
        if (g::get_pixel(marked, x, y) != g::get_pixel(plain, x, y)) {
          ++under;
          under_left = std::min(under_left, x);
          under_right = std::max(under_right, x);
        }
    EXPECT_GT(under, 0);
    // The line may begin up to two columns before the glyph, but not left of the last inked column
    // of the preceding text.
    EXPECT_GE(under_left, std::max(before_right, char_left - 2));
    EXPECT_LE(under_right, char_right + 2);
    // At least half the glyph's width, rounded down: a glyph of 9 columns needs a line of 4. This
    // rules out a stray dot.
    EXPECT_GE(under_right - under_left + 1, (char_right - char_left + 1) / 2);
  }
}

TEST_F(Drawing, CmdAndPanelDrawInTheirOwnFontByTheDesktopWidth) {
  // The solid square makes the number of dark rows a direct measure of the font height. The font
  // given here must not decide that height, which the limits below check.
  std::vector<std::pair<com::DISPID, Variant>> p = {{com::DISPID_CAPTION, Variant::text("■")},
                                                    {com::DISPID_BACKCOLOR, Variant::color(0x00FFFFFF)},
                                                    {com::DISPID_FORECOLOR, Variant::color(0)},
                                                    {com::DISPID_FONT, Variant::font({"ＭＳ 明朝", 720000, 400, 128})}};
  HDC at1024 = draw(Kind::Cmd, 200, 60, p, "cmd1024.png");
  auto [t1, b1] = rows_with(at1024, 200, 60, dark);
  // Must come before the second drawing, as the wider desktop is what selects the smaller font.
  win::set_screen_size(1280, 1024);
  HDC at1280 = draw(Kind::Panel, 200, 60, p, "panel1280.png");
  auto [t2, b2] = rows_with(at1280, 200, 60, dark);
  EXPECT_GT(b1 - t1, b2 - t2);
  EXPECT_LE(b1 - t1, 20);
  EXPECT_LE(b2 - t2, 16);
}

// A masked field draws exactly what a field showing asterisks in black
// draws: every non-blank byte as "*", a double-byte character as two.
TEST_F(Drawing, MaskedFieldDrawsAsterisksInBlack) {
  struct Case {
    const char* text;
    const char* shown;
  };
  // In the first case the blank stays a blank and the last character, two bytes long, becomes two
  // asterisks.
  const Case cases[] = {{"ab あ", "** **"}, {"secret", "******"}, {"x  y", "*  *"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    auto field = [&](const char* text, COLORREF fore, const char* png) {
      return draw(Kind::Input, 160, 24,
                  {{com::DISPID_TEXT, Variant::text(text)},
                   {com::DISPID_FORECOLOR, Variant::color(fore)},
                   {com::DISPID_BACKCOLOR, Variant::color(0x00FF0000)},
                   {d::ClrCnt, Variant::i2(10)}},
                  png);
    };
    // The text colour equals the back colour, which is what makes the field mask its text. The
    // reference uses black on the same back colour and so draws its asterisks as ordinary text.
    HDC masked = field(c.text, 0x00FF0000, "masked.png");
    HDC stars = field(c.shown, 0, "masked_reference.png");
    int differ = 0, ink = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 160; ++x) {
        differ += g::get_pixel(masked, x, y) != g::get_pixel(stars, x, y);
        // Counts the dark pixels of the reference, so that two empty pictures cannot pass as
        // equal.
        ink += dark(g::get_pixel(stars, x, y)) && g::get_pixel(stars, x, y) != 0x00FF0000;
      }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(ink, 0);
  }
}

}  // namespace
}  // namespace olectest
