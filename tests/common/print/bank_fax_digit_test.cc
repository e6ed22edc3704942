// Bank-fax digits: the eleven pictures kept in the library, which picture
// each character draws, where and how large, and on which DCs.
#include "common/print/bank_fax_digit.h"

#include "common/print/resources/module_resources.h"
#include "tests/common/print/address_fixture.h"

namespace printtest {
namespace {

namespace res = yorb::res;

const gdi::BitmapInfoHeader* picture(int id) {
  return static_cast<const gdi::BitmapInfoHeader*>(res::lock_resource(res::load_resource(res::find_resource(id, res::kBitmap))));
}

// Colour of pixel (col, row), row 0 at the top, of a resource picture.
COLORREF picture_pixel(const gdi::BitmapInfoHeader* info, int col, int row) {
  const auto* table = reinterpret_cast<const unsigned char*>(info) + info->biSize;
  const unsigned char* bits = table + 4 * 256;
  const unsigned char* entry = table + 4 * bits[(info->biHeight - 1 - row) * 32 + col];
  return gdi::rgb(entry[2], entry[1], entry[0]);
}

TEST(DigitPictures, ElevenPicturesOf32By32With256Colours) {
  for (int id = 300; id <= 310; ++id) {
    const gdi::BitmapInfoHeader* info = picture(id);
    ASSERT_NE(info, nullptr) << id;
    EXPECT_EQ(info->biSize, 40u);
    EXPECT_EQ(info->biWidth, 32);
    EXPECT_EQ(info->biHeight, 32);
    EXPECT_EQ(info->biBitCount, 8);
    EXPECT_EQ(info->biClrUsed, 256u);
    int dark_red = 0, white = 0, grey = 0, red = 0;
    for (int row = 0; row < 32; ++row) {
      for (int col = 0; col < 32; ++col) {
        COLORREF c = picture_pixel(info, col, row);
        dark_red += c == gdi::rgb(128, 0, 0);
        red += c == gdi::rgb(255, 0, 0);
        white += c == gdi::rgb(255, 255, 255);
        grey += gdi::red_of(c) == gdi::green_of(c) && gdi::green_of(c) == gdi::blue_of(c) && c != gdi::rgb(255, 255, 255);
      }
    }
    if (id == 310) {
      EXPECT_EQ(red, 32 * 32) << "the blank is a square of pure red";
    } else {
      EXPECT_GT(dark_red, 40) << id;
      EXPECT_GT(white, 500) << id;
      EXPECT_GT(grey, 10) << id << ": grey edges";
      EXPECT_EQ(dark_red + white + grey, 32 * 32) << id;
    }
  }
  EXPECT_EQ(res::find_resource(311, res::kBitmap), 0u);
  EXPECT_EQ(res::find_resource(299, res::kBitmap), 0u);
  EXPECT_EQ(res::lock_resource(res::find_resource(300, res::kBitmap)), nullptr) << "locked only once loaded";
}

// A memory canvas with y growing upward from its top edge, as on a
// low-metric page, one logical unit per pixel.
class DigitCanvas {
 public:
  DigitCanvas() {
    m_dc = gdi::create_compatible_dc(0);
    m_bitmap = gdi::create_bitmap(400, 100);
    gdi::select_object(m_dc, m_bitmap);
    RECT all{0, 0, 400, 100};
    gdi::fill_rect(m_dc, &all, gdi::get_stock_object(gdi::WHITE_BRUSH));
    gdi::set_map_mode(m_dc, gdi::MM_ANISOTROPIC);
    gdi::set_window_ext(m_dc, 1, 1);
    gdi::set_viewport_ext(m_dc, 1, -1);
  }
  ~DigitCanvas() {
    gdi::delete_dc(m_dc);
    gdi::delete_object(m_bitmap);
  }
  HDC dc() const { return m_dc; }
  // Device pixel (x, y), y down.
  COLORREF at(int x, int y) const { return gdi::get_pixel(m_dc, x, -y); }
  // True when the 32 x 32 cell at (x, y) shows picture `id` as it is.
  bool shows(int id, int x, int y) const {
    const gdi::BitmapInfoHeader* info = picture(id);
    for (int row = 0; row < 32; ++row)
      for (int col = 0; col < 32; ++col)
        if (at(x + col, y + row) != picture_pixel(info, col, row)) return false;
    return true;
  }

 private:
  HDC m_dc = 0;
  HBITMAP m_bitmap = 0;
};

class BankFaxDigitTest : public PrintTest {
 protected:
  void SetUp() override {
    pc.cDC1.hDC = pc.cDC1.hAttribDC = printer.dc();
    pc.cDC2.hDC = pc.cDC2.hAttribDC = preview.dc();
    pc.PrintMode = 3;
  }
  DigitCanvas printer, preview;
};

TEST_F(BankFaxDigitTest, EachCharacterDrawsItsPictureOnePitchOn) {
  struct Case {
    const char* text;
    std::vector<int> ids;
  } cases[] = {
      {"1 2", {301, 310, 302}},
      {"0123456789", {300, 301, 302, 303, 304, 305, 306, 307, 308, 309}},
      // Every other character prints as the blank, never as a copy of
      // the digit before it.
      {"9-8", {309, 310, 308}},
      {"345-67", {303, 304, 305, 310, 306, 307}},
      {"x7", {310, 307}},
      {"1/2.", {301, 310, 302, 310}},
  };
  for (const Case& c : cases) {
    DigitCanvas canvas;
    pc.cDC1.hDC = canvas.dc();
    BankFaxDigit(&pc, 3, -10, c.text, 1.0, 5, 36);
    for (size_t i = 0; i < c.ids.size(); ++i)
      EXPECT_TRUE(canvas.shows(c.ids[i], 3 + 36 * static_cast<int>(i), 15)) << c.text << " at " << i;
  }
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(BankFaxDigitTest, TheScaleStretchesThePicture) {
  DrawLog log;
  BankFaxDigit(&pc, 0, 0, "5", 1.5, 0, 0);
  EXPECT_EQ(log.only("dib"), (std::vector<std::string>{"dib 0 0 48 -48"}));
  // Nearest pixels: the picture's corner pixel fills the corner of the
  // stretched cell.
  EXPECT_EQ(printer.at(47, 47), picture_pixel(picture(305), 31, 31));
  EXPECT_EQ(printer.at(48, 48), gdi::rgb(255, 255, 255));
}

TEST_F(BankFaxDigitTest, ModesDecideTheDcs) {
  struct Case {
    int mode;
    size_t printer_draws, preview_draws;
  } cases[] = {{1, 0, 0}, {2, 0, 0}, {3, 1, 0}, {4, 1, 1}, {0, 0, 0}};
  for (const Case& c : cases) {
    DigitCanvas p, v;
    pc.cDC1.hDC = p.dc();
    pc.cDC2.hDC = v.dc();
    pc.PrintMode = static_cast<uint8_t>(c.mode);
    DrawLog log;
    BankFaxDigit(&pc, 0, 0, "1", 1.0, 0, 0);
    EXPECT_EQ(p.shows(301, 0, 0), c.printer_draws == 1) << c.mode;
    EXPECT_EQ(v.shows(301, 0, 0), c.preview_draws == 1) << c.mode;
    EXPECT_EQ(log.only("dib").size(), c.printer_draws + c.preview_draws) << c.mode;
  }
  EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
}  // namespace printtest
