// Fitted text: blanks removed, the one-piece layout shrunk until it fits,
// the vertical layout character by character with turned brackets and
// dashes, marks and small kana, the alignments, and the smallest height.
#include "common/print/fitted_text.h"

#include <cstring>

#include "tests/common/print/address_fixture.h"

namespace printtest {
namespace {

constexpr const char* kFace = "ＭＳ 明朝";

std::string font_line(int h, int esc, int ori, int pitch = 64) {
  return "font " + std::to_string(h) + " 0 " + std::to_string(esc) + " " + std::to_string(ori) + " 400 128 " +
         std::to_string(pitch) + " " + kFace;
}
// The two fonts of the character layout at height h.
std::vector<std::string> font_pair(int h, int esc, int ori) { return {font_line(h, ori, esc, 66), font_line(h, esc, ori, 66)}; }

struct FitCase {
  const char* name;
  int esc, ori, x, y;
  const char* text;
  int height, length, alignment;
  const char* text_after;
  std::vector<std::string> fonts;
  std::vector<std::string> texts;
};

// Failure output names the case.
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitTest : public PrintTest, public ::testing::WithParamInterface<FitCase> {
 protected:
  void SetUp() override { dc = open_printer(true); }
  void TearDown() override {
    gdi::delete_dc(dc);
    PrintTest::TearDown();
  }
  HDC dc = 0;
};

TEST_P(FitTest, FontsAndTextsDrawn) {
  const FitCase& c = GetParam();
  size_t fonts_before = gdi::live_count(gdi::ObjectKind::Font);
  DrawLog log;
  char text[64] = {};
  std::strcpy(text, c.text);
  ScaleingPrint(&dc, c.esc, c.ori, c.x, c.y, text, static_cast<WORD>(c.height), static_cast<WORD>(c.length),
                static_cast<BYTE>(c.alignment), 400, 64, kFace);
  // The text is drawn with the last font (or pair) made.
  std::vector<std::string> fonts = log.only("font");
  fonts.erase(fonts.begin(), fonts.end() - static_cast<long>(std::min(fonts.size(), c.fonts.size())));
  EXPECT_EQ(fonts, c.fonts);
  EXPECT_EQ(log.only("text"), c.texts);
  EXPECT_STREQ(text, c.text_after);
  EXPECT_EQ(gdi::live_count(gdi::ObjectKind::Font), fonts_before) << "every font deleted again";
  EXPECT_TRUE(boxes.shown().empty());
}

const FitCase kFitCases[] = {
    {"OnePieceFits", 0, 0, 100, 200, "ABCD", 20, 100, 2, "ABCD", {font_line(20, 0, 0)}, {"text 100 200 ABCD"}},
    // Widths 40, 36, 32 are too long; 28 fits.
    {"OnePieceShrinksInStepsOfTwo", 0, 0, 100, 200, "ABCD", 20, 30, 2, "ABCD", {font_line(14, 0, 0)},
     {"text 100 200 ABCD"}},
    // Turned half a circle: the width is held against the height.
    {"OnePieceTurnedHalfACircle", 0, 1800, 10, 20, "AB", 20, 25, 2, "AB", {font_line(20, 0, 1800)},
     {"text 10 20 AB"}},
    {"OnePieceKeepsBlanksWithAlignmentZero", 0, 0, 1, 2, " A ", 20, 100, 0, " A ", {font_line(20, 0, 0)},
     {"text 1 2  A "}},
    {"BlanksRemovedWithAnAlignment", 0, 0, 1, 2, "A B　C", 20, 100, 2, "ABC", {font_line(20, 0, 0)},
     {"text 1 2 ABC"}},
    {"BlanksOnlyDrawNothing", 0, 0, 1, 2, "   ", 20, 100, 1, " ", {}, {}},
    {"FullWidthBlanksOnlyDrawNothing", 2700, 0, 1, 2, "　　", 20, 100, 3, "　", {}, {}},
    // A box that nothing fits: the height stops at its smallest.
    {"ABoxOfLengthZeroStopsAtTheSmallestHeight", 0, 0, 5, 6, "A", 20, 0, 2, "A", {font_line(2, 0, 0)},
     {"text 5 6 A"}},
    {"VerticalPacked", 2700, 0, 100, 200, "漢字", 20, 100, 2, "漢字", font_pair(20, 2700, 0),
     {"text 100 200 漢", "text 100 180 字"}},
    {"VerticalOneCharacterCentred", 2700, 0, 100, 200, "漢", 20, 100, 1, "漢", font_pair(20, 2700, 0),
     {"text 100 160 漢"}},
    {"VerticalSpread", 2700, 0, 100, 200, "漢字", 20, 100, 1, "漢字", font_pair(20, 2700, 0),
     {"text 100 200 漢", "text 100 120 字"}},
    {"VerticalToTheEnd", 2700, 0, 100, 200, "漢字", 20, 100, 3, "漢字", font_pair(20, 2700, 0),
     {"text 100 140 漢", "text 100 120 字"}},
    // ｼ 10, ﾞ 5, ｮ 10, - 12: sum 37, slack 63, gap 21. The mark goes in
    // front of its kana and sits beside it; the small yo moves up; the
    // dash is turned.
    {"VerticalMarksSmallKanaAndDash", 2700, 0, 100, 500, "ｼﾞｮ-", 20, 100, 1, "ﾞｼｮ-", font_pair(20, 2700, 0),
     {"text 113 500 ﾞ", "text 100 477 ｼ", "text 100 448 ｮ", "text 120 417 -"}},
    // A single-byte character among double-byte ones moves half a cell
    // across; the turned bracket moves across by its cell and along by a
    // third.
    {"VerticalMixedWidthsAndBracket", 2700, 0, 100, 200, "漢A（", 20, 100, 2, "漢A（", font_pair(20, 2700, 0),
     {"text 100 200 漢", "text 110 180 A", "text 120 176 （"}},
    {"VerticalShrinks", 2700, 0, 100, 200, "漢字漢字", 20, 50, 2, "漢字漢字", font_pair(12, 2700, 0),
     {"text 100 200 漢", "text 100 188 字", "text 100 176 漢", "text 100 164 字"}},
    // A dash is turned, and the next character follows it by five
    // quarters of the dash's extent along the text: 漢 20, - 10 x 5/4.
    {"VerticalDashAdvance", 2700, 0, 100, 200, "漢-字", 20, 100, 2, "漢-字", font_pair(20, 2700, 0),
     {"text 100 200 漢", "text 120 180 -", "text 100 168 字"}},
    // On the upright axis by its height: A 20, - 20 x 5/4.
    {"UprightDashAdvance", 0, 2700, 100, 200, "A-B", 20, 100, 2, "A-B", font_pair(20, 0, 2700),
     {"text 100 200 A", "text 120 180 -", "text 100 155 B"}},
    // Escapement 0: the characters run by their height.
    {"UprightAxisRunsByHeight", 0, 2700, 100, 200, "AB", 20, 100, 2, "AB", font_pair(20, 0, 2700),
     {"text 100 200 A", "text 100 180 B"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, FitTest, ::testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// From the largest height a 16-bit value holds, into a small box: the
// text gets the largest height of the steps of 2 that fits (the next
// step up does not), found in a few dozen fonts, not tens of thousands.
TEST_F(PrintTest, AHugeHeightShrinksToTheFirstFitInFewSteps) {
  HDC dc = open_printer(true);
  std::string kanji;
  for (int i = 0; i < 100; ++i) kanji += "漢";
  for (int esc : {0, 2700}) {
    DrawLog log;
    std::string text = kanji;
    ScaleingPrint(&dc, esc, 0, 0, 0, text.data(), 65535, 1000, 2, 400, 64, kFace);
    std::vector<std::string> fonts = log.only("font");
    EXPECT_LE(fonts.size(), 80u) << esc;
    ASSERT_FALSE(fonts.empty());
    int h = std::stoi(fonts.back().substr(5));
    EXPECT_EQ((65535 - h) % 2, 0);
    // Measured here: h fits the box of 1000 along the text, h + 2 does not.
    auto along = [&](int at) {
      HFONT f = gdi::create_font(at, 0, 0, 0, 400, 0, 0, 0, 128, 4, 0, 0, 64, kFace);
      HGDIOBJ old = gdi::select_object(dc, f);
      SIZE one{};
      gdi::get_text_extent_point(dc, "漢", 2, &one);
      gdi::select_object(dc, old);
      gdi::delete_object(f);
      return 100 * one.cx;  // along the text in both layouts
    };
    EXPECT_LE(along(h), 1000) << esc;
    EXPECT_GT(along(h + 2), 1000) << esc;
  }
  gdi::delete_dc(dc);
}

// From every start size, up to the largest a box can give, the text is
// drawn: on a page in tenths of a millimetre at 300 dpi, sizes above
// about 55,000 make fonts the drawing layer cannot (more than 65,535
// pixels); the fit is found below them. Both layouts, checked by the ink
// on the printed page inside the box.
TEST_F(PrintTest, EveryStartSizeDrawsTheText) {
  struct Case {
    int esc, ori;
  };
  for (Case c : {Case{0, 0}, Case{2700, 0}}) {
    for (int start : {65535, 59999, 56000, 55000, 30000, 2000}) {
      SCOPED_TRACE("esc " + std::to_string(c.esc) + " from " + std::to_string(start));
      HDC page = open_printer(true);
      gdi::set_map_mode(page, gdi::MM_LOMETRIC);
      // The box: 40 mm along the text from (20 mm, 20 mm), rightwards or
      // downwards.
      char text[] = "漢字";
      ScaleingPrint(&page, c.esc, c.ori, 200, -200, text, static_cast<WORD>(start), 400, 2, 400, 64, kFace);
      gdi::end_page(page);
      std::string png = (m_drives.root() / "fit.png").string();
      ASSERT_TRUE(gdi::write_printer_page_png(page, 0, png));
      if (const char* keep = std::getenv("YORB_KEEP_OUTPUT"))
        std::filesystem::copy_file(png, std::string(keep) + "/fit-" + std::to_string(c.esc) + "-" + std::to_string(start) + ".png", std::filesystem::copy_options::overwrite_existing);
      gdi::delete_dc(page);
      HBITMAP picture = gdi::load_png_bitmap(png);
      ASSERT_NE(picture, 0u);
      HDC mem = gdi::create_compatible_dc(0);
      gdi::select_object(mem, picture);
      // Dark pixels in millimetres [x0, x1) x [y0, y1), at 300 dpi.
      auto ink = [&](double x0, double y0, double x1, double y1) {
        int n = 0;
        for (int y = static_cast<int>(y0 * 300 / 25.4); y < y1 * 300 / 25.4; ++y)
          for (int x = static_cast<int>(x0 * 300 / 25.4); x < x1 * 300 / 25.4; ++x)
            n += gdi::red_of(gdi::get_pixel(mem, x, y)) < 128;
        return n;
      };
      int inside = c.esc == 0 ? ink(20, 20, 60, 60) : ink(0, 20, 80, 60);
      int outside = c.esc == 0 ? ink(61, 0, 100, 140) + ink(0, 61, 100, 140) : ink(0, 61, 100, 140);
      EXPECT_GT(inside, 2000) << "no text drawn";
      EXPECT_EQ(outside, 0) << "the text left its box";
      gdi::delete_dc(mem);
      gdi::delete_object(picture);
    }
  }
}

TEST_F(PrintTest, TextMetricsThatCannotBeReadEndTheCallWithAMessage) {
  HDC bad = 0x7FFF1234;
  struct Case {
    int esc, ori;
    const char* message;
  } cases[] = {{0, 0, "Fault GetTextMetrics() 1"}, {2700, 0, "Fault GetTextMetrics() 2"}};
  for (const Case& c : cases) {
    DrawLog log;
    size_t fonts_before = gdi::live_count(gdi::ObjectKind::Font);
    boxes.script().push(platform::win::IDCANCEL);
    char text[] = "漢字";
    ScaleingPrint(&bad, c.esc, c.ori, 0, 0, text, 20, 100, 2, 400, 64, kFace);
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.shown().back().text, c.message);
    EXPECT_EQ(boxes.shown().back().caption, "ScaleingPrint");
    EXPECT_EQ(boxes.shown().back().owner, 0u);
    EXPECT_TRUE(log.only("text").empty());
    EXPECT_EQ(gdi::live_count(gdi::ObjectKind::Font), fonts_before);
  }
}

TEST_F(PrintTest, AnEmptyTextDrawsNothing) {
  DrawLog log;
  HDC dc = open_printer(true);
  char text[] = "";
  ScaleingPrint(&dc, 0, 0, 0, 0, text, 20, 100, 0, 400, 64, kFace);
  ScaleingPrint(&dc, 0, 0, 0, 0, nullptr, 20, 100, 0, 400, 64, kFace);
  ScaleingPrint(nullptr, 0, 0, 0, 0, text, 20, 100, 0, 400, 64, kFace);
  EXPECT_TRUE(log.only("font").empty());
  gdi::delete_dc(dc);
}

}  // namespace
}  // namespace printtest
