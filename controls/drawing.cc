// Shared drawing of the controls.
#include "controls/drawing.h"

#include "platform/codepage/sjis.h"
#include "platform/gdi/gdi.h"
#include "platform/win/system_metrics.h"

namespace yorbolec {

namespace g = platform::gdi;

void draw_frame(HDC dc, const RECT& r, COLORREF back, int border_type, int bevel) {
  HBRUSH brush = g::create_solid_brush(back);
  g::fill_rect(dc, &r, brush);
  // The brush was never selected into the DC, so it can go at once; the pens must wait until
  // old_pen is back.
  g::delete_object(brush);
  HPEN grey = g::create_pen(g::PS_SOLID, 1, g::rgb(128, 128, 128));
  HPEN white = g::create_pen(g::PS_SOLID, 1, g::rgb(255, 255, 255));
  HPEN light = border_type != 0 ? white : grey;
  HPEN dark = border_type != 0 ? grey : white;
  HGDIOBJ old_pen = g::select_object(dc, light);
  // Each pass draws one pixel further in. For a 100 by 20 rectangle at the origin the first runs
  // from (98, 0) through (0, 0) to (0, 18), the second from (97, 1) through (1, 1) to (1, 17). A
  // bevel of 0 leaves just the fill.
  for (int i = 0; i < bevel; ++i) {
    g::move_to(dc, r.right - 2 - i, r.top + i);
    g::line_to(dc, r.left + i, r.top + i);
    g::line_to(dc, r.left + i, r.bottom - 2 - i);
  }
  g::select_object(dc, dark);
  for (int i = 0; i < bevel; ++i) {
    g::move_to(dc, r.left + i, r.bottom - 1 - i);
    g::line_to(dc, r.right - 1 - i, r.bottom - 1 - i);
    g::line_to(dc, r.right - 1 - i, r.top + i);
  }
  g::select_object(dc, old_pen);
  g::delete_object(grey);
  g::delete_object(white);
}

UINT alignment_format(int alignment) {
  static const UINT formats[9] = {
      g::DT_LEFT | g::DT_TOP,     g::DT_LEFT | g::DT_VCENTER,   g::DT_LEFT | g::DT_BOTTOM,
      g::DT_CENTER | g::DT_TOP,   g::DT_CENTER | g::DT_VCENTER, g::DT_CENTER | g::DT_BOTTOM,
      g::DT_RIGHT | g::DT_TOP,    g::DT_RIGHT | g::DT_VCENTER,  g::DT_RIGHT | g::DT_BOTTOM,
  };
  // The index is 3 times the horizontal place plus the vertical one: 5 is centred, bottom.
  // DT_SINGLELINE is needed because GDI ignores DT_VCENTER and DT_BOTTOM without it.
  UINT f = alignment >= 0 && alignment <= 8 ? formats[alignment] : (g::DT_LEFT | g::DT_VCENTER);
  return f | g::DT_SINGLELINE;
}

std::string double_ampersands(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    size_t n = platform::codepage::char_length(text, i);
    out.append(text.substr(i, n));
    if (n == 1 && text[i] == '&') out += '&';
    i += n;
  }
  return out;
}

int sample_width(HDC dc) {
  static const char sample[] = "ABCD1234あ";
  SIZE s{0, 0};
  g::get_text_extent_point(dc, sample, static_cast<int>(sizeof sample - 1), &s);
  return s.cx;
}

COLORREF translate_color(uint32_t ole) {
  // A top byte of 0x80 marks a system colour whose index is the low byte: 0x8000000F gives 15,
  // light grey. Otherwise the top byte is dropped and the rest is the colour itself.
  if ((ole & 0xFF000000u) != 0x80000000u) return ole & 0x00FFFFFFu;
  switch (ole & 0xFF) {
    case 5: return g::rgb(255, 255, 255);   // window
    case 8: return g::rgb(0, 0, 0);         // window text
    case 15: return g::rgb(192, 192, 192);  // button face
    case 16: return g::rgb(128, 128, 128);  // button shadow
    case 18: return g::rgb(0, 0, 0);        // button text
    case 20: return g::rgb(255, 255, 255);  // button highlight
    default: return g::rgb(0, 0, 0);
  }
}

HFONT create_font(const platform::com::FontDesc& f) {
  // Points times 10,000 at 96 pixels per inch, as a character height.
  int height = -static_cast<int>((f.size_cy * 96 + 72 * 5000) / (72 * 10000));
  // The negative height asks GDI for character height, not cell height. Adding half the divisor
  // rounds to the nearest pixel: 11 points is 110000, and 10920000 / 720000 gives 15. The caller
  // deletes the font.
  return g::create_font(height, 0, 0, 0, f.weight, f.italic, f.underline, f.strikethrough,
                        static_cast<DWORD>(f.charset), 0, 0, 0, 0, f.face.c_str());
}

HFONT create_mincho_font(int height) {
  return g::create_font(height, 0, 0, 0, g::FW_NORMAL, 0, 0, 0, g::SHIFTJIS_CHARSET, 4 /* TrueType */, 0, 0,
                        g::FIXED_PITCH | g::FF_MODERN, "ＭＳ 明朝");
}

// A new memory DC has the default font selected, so select the font to be measured first.
HDC measuring_dc() { return g::create_compatible_dc(0); }

}  // namespace yorbolec
