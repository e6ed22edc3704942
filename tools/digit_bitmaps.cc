// Draws the digit pictures that the bank-fax digits print (bitmap
// resources 300 to 309 for "0" to "9", 310 for the blank) and writes them
// as 8-bit BMP files with a 256-colour table: dark red digits on white
// with grey edge pixels, the blank a square of pure red, 32 x 32 each.
// Run once when the pictures change; the files are kept with YORB32.
//
// usage: digit_bitmaps OUT_FOLDER
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"

namespace g = platform::gdi;

namespace {

constexpr int kSize = 32;
// Colour table: 0 dark red, 1 pure red, 2..255 greys from dark to white.
constexpr int kDarkRed = 0, kRed = 1, kWhite = 255;

uint8_t grey_level(int index) { return static_cast<uint8_t>(64 + (index - 2) * (255 - 64) / (kWhite - 2)); }

// The picture's colour indexes, top row first.
std::vector<uint8_t> draw_digit(int digit) {
  std::vector<uint8_t> pixels(kSize * kSize, kRed);
  if (digit < 0) return pixels;
  HDC dc = g::create_compatible_dc(0);
  HBITMAP bm = g::create_bitmap(kSize, kSize);
  HGDIOBJ old_bm = g::select_object(dc, bm);
  RECT all{0, 0, kSize, kSize};
  g::fill_rect(dc, &all, static_cast<HBRUSH>(g::get_stock_object(g::WHITE_BRUSH)));
  HFONT font = g::create_font(-30, 0, 0, 0, g::FW_BOLD, 0, 0, 0, g::SHIFTJIS_CHARSET, 0, 0, 0, g::FIXED_PITCH,
                              "ＭＳ ゴシック");
  HGDIOBJ old_font = g::select_object(dc, font);
  g::set_bk_mode(dc, g::TRANSPARENT);
  g::set_text_align(dc, g::TA_CENTER | g::TA_BASELINE);
  char text[2] = {static_cast<char>('0' + digit), 0};
  g::text_out(dc, kSize / 2, 29, text, 1);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      int v = g::red_of(g::get_pixel(dc, x, y));
      uint8_t& p = pixels[y * kSize + x];
      if (v < 80) {
        p = kDarkRed;
      } else if (v >= 250) {
        p = kWhite;
      } else {
        // The nearest grey of the table: the edge of the stroke.
        int best = 2;
        for (int i = 2; i < kWhite; ++i)
          if (std::abs(grey_level(i) - v) < std::abs(grey_level(best) - v)) best = i;
        p = static_cast<uint8_t>(best);
      }
    }
  }
  g::select_object(dc, old_font);
  g::select_object(dc, old_bm);
  g::delete_object(font);
  g::delete_object(bm);
  g::delete_dc(dc);
  return pixels;
}

void put16(std::string& out, uint16_t v) { out.append({char(v & 0xFF), char(v >> 8)}); }
void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

// A BMP file: file header, 40-byte header, 256 colours, bottom row first.
std::string bmp_file(const std::vector<uint8_t>& pixels) {
  const uint32_t table = 256 * 4, bits = kSize * kSize, offset = 14 + 40 + table;
  std::string out = "BM";
  put32(out, offset + bits);
  put32(out, 0);
  put32(out, offset);
  put32(out, 40);
  put32(out, kSize);
  put32(out, kSize);
  put16(out, 1);
  put16(out, 8);
  put32(out, 0);
  put32(out, bits);
  put32(out, 2835);
  put32(out, 2835);
  put32(out, 256);
  put32(out, 0);
  for (int i = 0; i < 256; ++i) {
    uint8_t r, gr, b;
    if (i == kDarkRed) {
      r = 128, gr = 0, b = 0;
    } else if (i == kRed) {
      r = 255, gr = 0, b = 0;
    } else if (i == kWhite) {
      r = gr = b = 255;
    } else {
      r = gr = b = grey_level(i);
    }
    out.append({char(b), char(gr), char(r), 0});
  }
  for (int y = kSize - 1; y >= 0; --y) out.append(reinterpret_cast<const char*>(&pixels[y * kSize]), kSize);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: digit_bitmaps OUT_FOLDER\n");
    return 2;
  }
  for (int id = 300; id <= 310; ++id) {
    std::string path = std::string(argv[1]) + "/digit_" + std::to_string(id) + ".bmp";
    std::ofstream(path, std::ios::binary) << bmp_file(draw_digit(id == 310 ? -1 : id - 300));
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
