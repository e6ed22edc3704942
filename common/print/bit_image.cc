// Rendering and framing of bit-image characters.
#include "common/print/bit_image.h"

#include "platform/gdi/gdi.h"

namespace yorb::print {
namespace {

namespace gdi = platform::gdi;

constexpr int kColumns = 36;
constexpr int kDots = 24;

struct Window {
  const char* head;
  int head_len;
  int first, last;  // columns sent
};

// Printer types 1, 2 and 4, character modes 1 to 4. A mode outside 1-4
// takes mode 1's full-width window; type 3, which defines no codes, takes
// type 1's heads like the pass-through call does.
constexpr Window kWindows[3][4] = {
    {{"\x1B\x25\x31\x00\x24", 5, 0, 35},
     {"\x1B\x25\x31\x00\x1E", 5, 3, 32},
     {"\x1B\x25\x31\x00\x1B", 5, 4, 30},
     {"\x1B\x25\x31\x00\x18", 5, 6, 29}},
    {{"\x1B\x2A\x27\x24\x00", 5, 0, 35},
     {"\x1B\x2A\x27\x1E\x00", 5, 3, 32},
     {"\x1B\x2A\x27\x1B\x00", 5, 4, 30},
     {"\x1B\x2A\x27\x18\x00", 5, 6, 29}},
    {{"\x1B\x4A\x30\x30\x33\x32", 6, 2, 33},
     {"\x1B\x4A\x30\x30\x32\x36", 6, 5, 30},
     {"\x1B\x4A\x30\x30\x32\x34", 6, 6, 29},
     {"\x1B\x4A\x30\x30\x32\x31", 6, 7, 27}},
};

// Glyphs are drawn with grey edges; a dot is printed where the ink covers
// about a third of it, so that one-dot strokes stay unbroken.
bool is_dark(COLORREF c) { return gdi::red_of(c) + gdi::green_of(c) + gdi::blue_of(c) < 3 * 170; }

}  // namespace

bool render_bit_cell(HDC reference, uint16_t code, bool low_bit_first, PrintContext& pc, BitCell& cell) {
  cell.fill(0);
  HDC mem = gdi::create_compatible_dc(reference);
  if (!mem) return false;
  HFONT font = gdi::create_font(24, 12, 0, 0, gdi::FW_NORMAL, 0, 0, 0, gdi::SHIFTJIS_CHARSET, 4 /* TrueType */, 0, 0,
                                gdi::FF_MODERN | gdi::DEFAULT_PITCH, kBitImageFace);
  if (!font) {
    gdi::delete_dc(mem);
    return false;
  }
  HGDIOBJ old_font = gdi::select_object(mem, font);
  SIZE extent{};
  gdi::get_text_extent_point(mem, "\xF0\x68", 2, &extent);
  pc.GaijiCell[0] = extent.cx;
  pc.GaijiCell[1] = extent.cy;
  HBITMAP bitmap = gdi::create_bitmap(std::max<LONG>(1, extent.cx), std::max<LONG>(1, extent.cy));
  HGDIOBJ old_bitmap = gdi::select_object(mem, bitmap);
  char text[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  gdi::text_out(mem, 0, 0, text, 2);
  // The glyph is centred in the cell; what does not fit is cut off.
  int x0 = (kColumns - extent.cx) / 2, y0 = (extent.cy - kDots) / 2;
  for (int x = 0; x < extent.cx; ++x) {
    int col = x0 + x;
    if (col < 0 || col >= kColumns) continue;
    for (int r = 0; r < kDots; ++r) {
      int y = y0 + r;
      if (y < 0 || y >= extent.cy || !is_dark(gdi::get_pixel(mem, x, y))) continue;
      int bit = r % 8;
      cell[static_cast<size_t>(col * 3 + r / 8)] |= static_cast<uint8_t>(low_bit_first ? 1 << bit : 0x80 >> bit);
    }
  }
  gdi::select_object(mem, old_bitmap);
  gdi::select_object(mem, old_font);
  gdi::delete_object(font);
  gdi::delete_object(bitmap);
  gdi::delete_dc(mem);
  return true;
}

std::string bit_image_record(int printer_type, int char_mode, const BitCell& cell) {
  int t = printer_type == 2 ? 1 : printer_type == 4 ? 2 : 0;
  int m = char_mode >= 1 && char_mode <= 4 ? char_mode - 1 : 0;
  const Window& w = kWindows[t][m];
  std::string rec(w.head, static_cast<size_t>(w.head_len));
  rec.append(reinterpret_cast<const char*>(cell.data()) + w.first * 3, static_cast<size_t>((w.last - w.first + 1) * 3));
  return rec;
}

std::string full_bit_image(int printer_type, const BitCell& cell) {
  std::string out = printer_type == 2 ? std::string("\x1B\x2A\x27\x24\x00", 5) : std::string("\x1B\x25\x31\x00\x24", 5);
  out.append(reinterpret_cast<const char*>(cell.data()), cell.size());
  return out;
}

}  // namespace yorb::print
