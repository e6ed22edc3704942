// Draws YORBOLEC's pictures: the toolbox bitmaps 1 to 8 (16 x 15, 16
// colours, one per control kind in the order of the class table) and icon 1
// (32 x 32, 16 colours with its mask), written as BMP and ICO files kept
// with the module, and all of them enlarged on one PNG sheet to look at.
// Run once when the pictures change.
//
// usage: olec_bitmaps OUT_FOLDER SHEET.png
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/gdi.h"

namespace g = platform::gdi;

namespace {

// The usual 16 colours, as blue, green, red.
constexpr uint8_t kPalette[16][3] = {{0, 0, 0},     {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
                                     {128, 0, 0},   {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
                                     {128, 128, 128}, {0, 0, 255}, {0, 255, 0},   {0, 255, 255},
                                     {255, 0, 0},   {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};

// Picture letters: k black, r maroon, n navy, t teal, . silver, g grey,
// R red, y yellow, B blue, w white; a space is transparent (icon only).
int colour_of(char c) {
  switch (c) {
    case 'k': return 0;
    case 'r': return 1;
    case 't': return 6;
    case 'n': return 4;
    case '.': return 7;
    case 'g': return 8;
    case 'R': return 9;
    case 'y': return 11;
    case 'B': return 12;
    case 'w': return 15;
    default: return 7;
  }
}

using Picture = std::vector<std::string>;

// Key-guide button, caption strip, command field, input field, label,
// output box, panel, click-armed input field.
const Picture kToolbox[8] = {
    {"................", "wwwwwwwwwwwwwwwk", "w.............gk", "w..kkk....k...gk", "w..k.....kk...gk",
     "w..kk.....k...gk", "w..k......k...gk", "w..k......k...gk", "w..k.....kkk..gk", "w.............gk",
     "wggggggggggggggk", "kkkkkkkkkkkkkkkk", "................", "................", "................"},
    {"................", "................", "................", "gggggggggggggggw", "gnnnnnnnnnnnnnnw",
     "gnwwnwwwnwwnnnnw", "gnwwnwwwnwwnnnnw", "gnnnnnnnnnnnnnnw", "gwwwwwwwwwwwwwww", "................",
     "................", "................", "................", "................", "................"},
    {"................", "................", "................", "gggggggggggggggw", "gkkkkkkkkkkkkkkw",
     "gkwwwwwwwwwwww.w", "gkwkwwwwwwwwww.w", "gkwwkwkkwkwwww.w", "gkwkwwwwwwwkww.w", "gkwwwwwwwwwkww.w",
     "gkwwwwwwwwwwww.w", "g..............w", "wwwwwwwwwwwwwwww", "................", "................"},
    {"................", "................", "................", "gggggggggggggggw", "gkkkkkkkkkkkkkkw",
     "gkwwwwwwwwwwww.w", "gkwwwwwwwwkwww.w", "gkwnnwnnwwkwww.w", "gkwnwwnwnwkwww.w", "gkwnnwnnwwkwww.w",
     "gkwwwwwwwwwwww.w", "g..............w", "wwwwwwwwwwwwwwww", "................", "................"},
    {"................", "................", "......kk........", ".....k..k.......", "....k....k......",
     "....k....k......", "....kkkkkk......", "....k....k......", "....k....k..kkk.", "....k....k.k..k.",
     "...........k..k.", "............kk.k", "................", "................", "................"},
    {"................", "................", "................", "gggggggggggggggw", "gkkkkkkkkkkkkkkw",
     "gk.............w", "gk.....k.kk.kk.w", "gk....kk...k..kw", "gk.....k..k..k.w", "gk.....k.k.k..kw",
     "gk....kkkkkk.k.w", "g..............w", "wwwwwwwwwwwwwwww", "................", "................"},
    {"wwwwwwwwwwwwwwwk", "w.............gk", "w.gggggggggggwgk", "w.g..........wgk", "w.g..kkkkkk..wgk",
     "w.g..........wgk", "w.g..kkkkkk..wgk", "w.g..........wgk", "w.g..kkkkkk..wgk", "w.g..........wgk",
     "w.gwwwwwwwwwwwgk", "w.............gk", "wggggggggggggggk", "kkkkkkkkkkkkkkkk", "................"},
    {"................", "gggggggggggggggw", "gkkkkkkkkkkkkkkw", "gkwwwwwwwwwwww.w", "gkwnnwnnwkwwww.w",
     "gkwnwwnwnkwwww.w", "gkwnnwnnwkwwww.w", "gkwwwwwwwwwwww.w", "g.......kk.....w", "wwwwwwwwkwkwwwww",
     "........kwwk....", "........kwwwk...", "........kwkkk...", "........kk......", "................"},
};

// The module's icon: a little form holding a field and a button.
Picture icon_picture() {
  Picture p(32, std::string(32, ' '));
  auto box = [&](int x0, int y0, int x1, int y1, char c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) p[y][x] = c;
  };
  box(2, 3, 29, 28, 'k');    // the form's edge
  box(3, 4, 28, 27, '.');    // its face
  box(3, 4, 28, 8, 'n');     // its caption
  box(5, 6, 14, 6, 'w');     // the caption's text
  box(5, 11, 26, 17, 'g');   // the input field, sunk
  box(6, 12, 26, 17, 'k');
  box(7, 13, 26, 17, 'w');
  box(9, 14, 10, 16, 'n');   // its text and caret
  box(12, 14, 13, 16, 'n');
  box(16, 14, 16, 16, 'k');
  box(15, 20, 26, 25, 'k');  // the key-guide button, raised
  box(15, 20, 25, 24, 'w');
  box(16, 21, 25, 24, 'g');
  box(16, 21, 24, 23, '.');
  box(18, 22, 22, 22, 'R');  // its key label
  return p;
}

void put16(std::string& out, uint16_t v) { out.append({char(v & 0xFF), char(v >> 8)}); }
void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

// The 40-byte header, the 16 colours and the 4-bit rows, bottom row first;
// an icon adds its 1-bit mask (set where transparent) below.
std::string dib(const Picture& p, bool with_mask) {
  const int w = static_cast<int>(p[0].size()), h = static_cast<int>(p.size());
  const int row = (w / 2 + 3) / 4 * 4, mask_row = (w / 8 + 3) / 4 * 4;
  std::string out;
  put32(out, 40);
  put32(out, static_cast<uint32_t>(w));
  put32(out, static_cast<uint32_t>(with_mask ? 2 * h : h));
  put16(out, 1);
  put16(out, 4);
  put32(out, 0);
  put32(out, static_cast<uint32_t>(row * h + (with_mask ? mask_row * h : 0)));
  put32(out, 0);
  put32(out, 0);
  put32(out, 16);
  put32(out, 0);
  for (const auto& c : kPalette) out.append({char(c[0]), char(c[1]), char(c[2]), 0});
  for (int y = h - 1; y >= 0; --y) {
    std::string bits(static_cast<size_t>(row), '\0');
    for (int x = 0; x < w; ++x) bits[x / 2] |= static_cast<char>(colour_of(p[y][x]) << (x % 2 ? 0 : 4));
    out += bits;
  }
  if (with_mask) {
    for (int y = h - 1; y >= 0; --y) {
      std::string bits(static_cast<size_t>(mask_row), '\0');
      for (int x = 0; x < w; ++x)
        if (p[y][x] == ' ') bits[x / 8] |= static_cast<char>(0x80 >> (x % 8));
      out += bits;
    }
  }
  return out;
}

std::string bmp_file(const Picture& p) {
  std::string image = dib(p, false);
  std::string out = "BM";
  put32(out, static_cast<uint32_t>(14 + image.size()));
  put32(out, 0);
  put32(out, 14 + 40 + 16 * 4);
  return out + image;
}

std::string ico_file(const Picture& p) {
  std::string image = dib(p, true);
  std::string out;
  put16(out, 0);
  put16(out, 1);  // an icon
  put16(out, 1);  // one image
  out.append({char(p[0].size()), char(p.size()), 16, 0});
  put16(out, 1);
  put16(out, 4);
  put32(out, static_cast<uint32_t>(image.size()));
  put32(out, 22);
  return out + image;
}

bool well_formed(const Picture& p, size_t w, size_t h) {
  if (p.size() != h) return false;
  for (const auto& r : p)
    if (r.size() != w) return false;
  return true;
}

// Each picture four times its size, side by side on a white sheet.
bool write_sheet(const std::vector<Picture>& pictures, const std::string& path) {
  constexpr int kScale = 4, kGap = 8;
  int width = kGap, height = 0;
  for (const auto& p : pictures) {
    width += static_cast<int>(p[0].size()) * kScale + kGap;
    height = std::max(height, static_cast<int>(p.size()) * kScale + 2 * kGap);
  }
  HDC dc = g::create_compatible_dc(0);
  HBITMAP bm = g::create_bitmap(width, height);
  HGDIOBJ old = g::select_object(dc, bm);
  RECT all{0, 0, width, height};
  g::fill_rect(dc, &all, static_cast<HBRUSH>(g::get_stock_object(g::WHITE_BRUSH)));
  int left = kGap;
  for (const auto& p : pictures) {
    for (size_t y = 0; y < p.size(); ++y)
      for (size_t x = 0; x < p[y].size(); ++x) {
        if (p[y][x] == ' ') continue;
        const uint8_t* c = kPalette[colour_of(p[y][x])];
        for (int dy = 0; dy < kScale; ++dy)
          for (int dx = 0; dx < kScale; ++dx)
            g::set_pixel(dc, left + static_cast<int>(x) * kScale + dx, kGap + static_cast<int>(y) * kScale + dy,
                         g::rgb(c[2], c[1], c[0]));
      }
    left += static_cast<int>(p[0].size()) * kScale + kGap;
  }
  bool ok = g::write_dc_png(dc, path);
  g::select_object(dc, old);
  g::delete_object(bm);
  g::delete_dc(dc);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: olec_bitmaps OUT_FOLDER SHEET.png\n");
    return 2;
  }
  std::string folder = argv[1];
  std::vector<Picture> all(std::begin(kToolbox), std::end(kToolbox));
  for (int id = 1; id <= 8; ++id) {
    if (!well_formed(kToolbox[id - 1], 16, 15)) {
      std::fprintf(stderr, "toolbox picture %d is not 16 x 15\n", id);
      return 1;
    }
    std::ofstream(folder + "/toolbox_" + std::to_string(id) + ".bmp", std::ios::binary) << bmp_file(kToolbox[id - 1]);
  }
  Picture icon = icon_picture();
  std::ofstream(folder + "/icon_1.ico", std::ios::binary) << ico_file(icon);
  all.push_back(icon);
  if (!write_sheet(all, argv[2])) return 1;
  std::printf("%s\n", argv[2]);
  return 0;
}
