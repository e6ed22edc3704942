// Postcard and envelope pages: the page bracket and mapping, the ten
// texts converted and placed, the caller's layout left alone, the page
// failure, and the drawn pages against reference pictures.
#include "common/print/address_pages.h"

#include <cstdlib>
#include <cstring>

#include "tests/common/print/address_fixture.h"

namespace printtest {
namespace {

namespace yp = yorb::print;

constexpr const char* kFace = "ＭＳ 明朝";

// Every text across, in roomy boxes: each lands at its own point.
template <typename Layout>
Layout across(const char* postal, const char* a1, const char* a2, const char* name, int down) {
  // Starts zeroed, so fields that are not set below hold no stray values.
  Layout l{};
  yp::set_address_texts(l, postal, a1, a2, name);
  // Places 0 to 2 are the three texts, at y 100, 200 and 300. `down` is the sign of y: -1 for
  // postcards, whose mapping counts upwards, and 1 for envelopes, in pixels counted downwards.
  for (int i = 0; i < 3; ++i) yp::set_placement(l.Place, i, {0, 0, 100, down * (100 + 100 * i), 60, 900, 2});
  // Places 3 to 9 are the seven postal digits, at x 500, 550 and so on to 800.
  for (int k = 0; k < 7; ++k) yp::set_placement(l.Place, 3 + k, {0, 0, 500 + 50 * k, down * 50, 40, 40, 0});
  return l;
}

// The log lines for digits placed by across(); the two must use the same 500, 50 and sign. It ends
// with the string, so "12" with -1 gives "text 500 -50 1" and "text 550 -50 2".
std::vector<std::string> digit_texts(int down, const char* digits) {
  std::vector<std::string> out;
  for (int k = 0; digits[k]; ++k)
    out.push_back("text " + std::to_string(500 + 50 * k) + " " + std::to_string(down * 50) + " " + digits[k]);
  return out;
}

class AddressPageTest : public PrintTest {
 protected:
  void TearDown() override {
    // The DC goes before the base class takes down its own state; 0 means that no DC was opened.
    if (dc) gdi::delete_dc(dc);
    PrintTest::TearDown();
  }
  HDC dc = 0;
};

TEST_F(AddressPageTest, APostcardDrawsItsTenTextsInTenthsOfAMillimetre) {
  dc = open_printer(false);
  // Each text tries a conversion: half-width kana and digits become full-width and the blank is
  // dropped, (株) becomes the single character ㈱, the name gains 様 and the postal code loses its
  // hyphen.
  PostCardLayout l = across<PostCardLayout>("100-0005", "ﾄｳｷｮｳﾄ 1-2", "丸の内", "(株)山田", -1);
  PostCardLayout before = l;
  DrawLog log;
  PostCard(0, "葉書", dc, &l, kFace);
  ASSERT_GE(log.lines.size(), 3u);
  EXPECT_EQ(log.lines[0], "start_page");
  // Mode 2 is MM_LOMETRIC, tenths of a millimetre with y growing upwards, which is why the points
  // below have negative y.
  EXPECT_EQ(log.lines[1], "map_mode 2");
  EXPECT_EQ(log.lines.back(), "end_page");
  std::vector<std::string> texts = {"text 100 -100 トウキョウト１－２", "text 100 -200 丸の内", "text 100 -300 ㈱山田様"};
  for (auto& d : digit_texts(-1, "1000005")) texts.push_back(d);
  // The whole list is compared, so an extra text, a missing one or a changed order fails: three
  // texts first, then the digits.
  EXPECT_EQ(log.only("text"), texts);
  for (const auto& f : log.only("font")) EXPECT_NE(f.find(" 0 0 400 128 64 ＭＳ 明朝"), std::string::npos) << f;
  EXPECT_EQ(std::memcmp(&before, &l, sizeof l), 0) << "the layout is the caller's";
  EXPECT_EQ(gdi::printer_page_count(dc), 1);
}

TEST_F(AddressPageTest, BothEnvelopesDrawInDevicePixels) {
  for (auto draw : {&Envelope_L3, &Envelope_L4}) {
    // Frees the DC of the first round before the member is overwritten; TearDown deletes just the
    // last one.
    if (dc) gdi::delete_dc(dc);
    dc = open_printer(false);
    EnvelopeLayout l = across<EnvelopeLayout>("530-0001", "ｵｵｻｶﾌ ｵｵｻｶｼ", "梅田三丁目1番1号", "(有)鈴木", 1);
    DrawLog log;
    draw(0, "封筒", dc, &l, kFace);
    ASSERT_GE(log.lines.size(), 3u);
    // Mode 1 is MM_TEXT, device pixels with y growing downwards, hence the positive y values.
    EXPECT_EQ(log.lines[1], "map_mode 1");
    std::vector<std::string> texts = {"text 100 100 オオサカフオオサカシ", "text 100 200 梅田三丁目１番１号",
                                      "text 100 300 ㈲鈴木様"};
    for (auto& d : digit_texts(1, "5300001")) texts.push_back(d);
    EXPECT_EQ(log.only("text"), texts);
    EXPECT_EQ(log.lines.back(), "end_page");
  }
}

TEST_F(AddressPageTest, AShortPostalCodeDrawsTheDigitsItHas) {
  dc = open_printer(false);
  PostCardLayout l = across<PostCardLayout>("12", "", "", "", -1);
  DrawLog log;
  PostCard(0, "葉書", dc, &l, kFace);
  // The empty addresses draw nothing, but an empty name still draws its 様. Two digits give two
  // texts, and the other five places stay unused.
  std::vector<std::string> texts = {"text 100 -300 様"};
  for (auto& d : digit_texts(-1, "12")) texts.push_back(d);
  EXPECT_EQ(log.only("text"), texts);
}

TEST_F(AddressPageTest, APageThatCannotStartDrawsNothing) {
  dc = open_printer(false);
  gdi::end_doc(dc);
  PostCardLayout l = across<PostCardLayout>("100-0005", "a", "b", "c", -1);
  DrawLog log;
  boxes.script().push(platform::win::IDOK);
  PostCard(0, "葉書", dc, &l, kFace);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Fault StartPage(hDC)");
  EXPECT_EQ(boxes.shown()[0].caption, "葉書");
  // No font is made either: the call gives up before any drawing step.
  EXPECT_TRUE(log.only("font").empty());
}

// Pictures: a postcard written down the page and an envelope written
// across, drawn with the real fonts and compared with their references
// (YORB_WRITE_REFERENCE=1 writes the references instead).
class AddressPictureTest : public AddressPageTest {
 protected:
  // Share of pixels that differ by more than a quarter of the range.
  static double difference(const std::string& a, const std::string& b) {
    HBITMAP x = gdi::load_png_bitmap(a), y = gdi::load_png_bitmap(b);
    EXPECT_TRUE(x && y) << b;
    // Counts as wholly different, so the caller's limit fails too and the code below never works
    // on a missing bitmap.
    if (!x || !y) return 1;
    SIZE sx = gdi::bitmap_size(x), sy = gdi::bitmap_size(y);
    EXPECT_EQ(sx.cx, sy.cx);
    EXPECT_EQ(sx.cy, sy.cy);
    HDC dx = gdi::create_compatible_dc(0), dy = gdi::create_compatible_dc(0);
    gdi::select_object(dx, x);
    gdi::select_object(dy, y);
    // `ink` counts dark pixels of the first picture. Without it, two blank pages would compare as
    // equal.
    long differ = 0, ink = 0;
    // The smaller size bounds the loops, so a size mismatch, already reported above, does not read
    // outside either picture.
    for (int j = 0; j < std::min(sx.cy, sy.cy); ++j) {
      for (int i = 0; i < std::min(sx.cx, sy.cx); ++i) {
        COLORREF p = gdi::get_pixel(dx, i, j), q = gdi::get_pixel(dy, i, j);
        ink += gdi::red_of(p) < 128;
        differ += std::abs(gdi::red_of(p) - gdi::red_of(q)) > 64 || std::abs(gdi::green_of(p) - gdi::green_of(q)) > 64;
      }
    }
    // The DCs go first, because a bitmap should not be deleted while it is selected into one.
    gdi::delete_dc(dx);
    gdi::delete_dc(dy);
    gdi::delete_object(x);
    gdi::delete_object(y);
    EXPECT_GT(ink, 1000) << "the page has its texts";
    return static_cast<double>(differ) / (static_cast<double>(sx.cx) * sx.cy);
  }
  // Compares the first page of dc, so the drawing call must have finished its page before this
  // runs.
  void check(const std::string& name) {
    std::string got = (m_drives.root() / (name + ".png")).string();
    ASSERT_TRUE(gdi::write_printer_page_png(dc, 0, got, 0.25));
    std::string reference = std::string(PRINT_REFERENCE_DIR) + "/" + name + ".png";
    // Being set is enough: a value of 0 or an empty one also writes the reference, and then
    // nothing is compared.
    if (std::getenv("YORB_WRITE_REFERENCE")) {
      std::filesystem::copy_file(got, reference, std::filesystem::copy_options::overwrite_existing);
      return;
    }
    // Less than one pixel in a hundred may differ, which leaves room for small differences in the
    // drawn glyph edges.
    EXPECT_LT(difference(got, reference), 0.01) << name;
  }
};

// The boxes of a page: three texts, then seven digits from `digit_x`
// one `step` apart (the last four `gap` further on).
struct Boxes {
  yp::Placement texts[3];
  // With the postcard's 451, 70 and 13, the third digit is at 451 + 140 = 591 and the fourth at
  // 451 + 210 + 13 = 674.
  int digit_x, step, gap, digit_y, digit_height, digit_length;
};

template <typename Layout>
void lay_out(Layout& l, const Boxes& b) {
  // Keeps the order of across(): texts in places 0 to 2, digits from 3 on.
  for (int i = 0; i < 3; ++i) yp::set_placement(l.Place, i, b.texts[i]);
  for (int k = 0; k < 7; ++k)
    yp::set_placement(l.Place, 3 + k, {0, 0, b.digit_x + b.step * k + (k >= 3 ? b.gap : 0), b.digit_y,
                                       b.digit_height, b.digit_length, 0});
}

TEST_F(AddressPictureTest, APostcardWrittenDownThePage) {
  dc = open_printer(false, 300, 1000, 1480);
  gdi::set_bk_mode(dc, gdi::TRANSPARENT);  // the caller's DC: turned cells may overlap
  PostCardLayout l{};
  yp::set_address_texts(l, "100-0005", "東京都千代田区丸の内", "1-2-3(ｶﾌﾞﾋﾝ)", "(株)山田自動車　山田　太郎");
  // The text boxes start with 2700 where the envelope has 0, and y is negative as in the other
  // postcard tests.
  lay_out(l, {{{2700, 0, 800, -260, 80, 1050, 2}, {2700, 0, 690, -380, 70, 900, 2}, {2700, 0, 420, -300, 110, 1000, 1}},
              451, 70, 13, -125, 70, 45});
  PostCard(0, "葉書", dc, &l, kFace);
  check("postcard");
}

TEST_F(AddressPictureTest, AnEnvelopeWrittenAcross) {
  dc = open_printer(false, 300, 1200, 2350);
  gdi::set_bk_mode(dc, gdi::TRANSPARENT);
  EnvelopeLayout l{};
  yp::set_address_texts(l, "530-0001", "大阪府大阪市北区梅田三丁目1番1号", "ｵｰﾄﾊﾟｰﾂ梅田ﾋﾞﾙ 12階",
                        "(有)鈴木商会 部品課 鈴木 花子");
  // The name's box is too short for it: the name is shrunk to fit.
  lay_out(l, {{{0, 0, 180, 420, 90, 1100, 2}, {0, 0, 260, 540, 80, 1000, 2}, {0, 0, 180, 1100, 140, 600, 2}}, 620,
              90, 20, 150, 90, 60});
  // Boxes are in pixels here, so y is positive; the last digit is at x 620 + 540 + 20 = 1180.
  Envelope_L4(0, "封筒", dc, &l, kFace);
  check("envelope");
}

}  // namespace
}  // namespace printtest
