// Draws a sample form with Japanese text through the drawing layer and
// writes it as a PNG (and a two-page printed PDF), so that a person can
// check the fonts and the drawing without a display.
//
// usage: draw_sample [out.png] [out.pdf]
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gdi/gdi.h"

namespace g = platform::gdi;

namespace {

void text(HDC dc, int x, int y, const char* s) { g::text_out(dc, x, y, s, static_cast<int>(std::strlen(s))); }

HFONT font(int height, const char* face, int weight = g::FW_NORMAL) {
  return g::create_font(-height, 0, 0, 0, weight, 0, 0, 0, g::SHIFTJIS_CHARSET, 0, 0, 0, g::FIXED_PITCH, face);
}

// A window of 640 x 400 with a caption strip, text in both families, a
// framed table and a child "button" composed on top.
bool draw_window(const std::string& png) {
  const HWND frame = 1, button = 2;
  HDC dc = g::get_dc(frame, 640, 400);
  RECT all{0, 0, 640, 400};
  HBRUSH face = g::create_solid_brush(g::rgb(0xF0, 0xF0, 0xE8));
  g::fill_rect(dc, &all, face);
  RECT caption{0, 0, 640, 36};
  HBRUSH navy = g::create_solid_brush(g::rgb(0x1C, 0x3A, 0x70));
  g::fill_rect(dc, &caption, navy);

  HFONT title = font(22, "ＭＳ ゴシック", g::FW_BOLD);
  HFONT mincho = font(24, "ＭＳ 明朝");
  HFONT gothic = font(18, "ＭＳ ゴシック");
  HGDIOBJ old = g::select_object(dc, title);
  g::set_bk_mode(dc, g::TRANSPARENT);
  g::set_text_color(dc, g::rgb(255, 255, 255));
  text(dc, 12, 7, "ソルテWeb互換品番検索32 − 描画見本");

  g::select_object(dc, mincho);
  g::set_text_color(dc, g::rgb(0, 0, 0));
  text(dc, 20, 56, "明朝体：互換品番を検索します。");
  g::select_object(dc, gothic);
  text(dc, 20, 96, "ゴシック体：会員・車輌Ｍ・優良Ｍ・ｶﾀｶﾅ 0123");

  // A small table: frame, rules and right-aligned numbers.
  HPEN pen = g::create_pen(g::PS_SOLID, 1, g::rgb(0x40, 0x40, 0x40));
  g::select_object(dc, pen);
  g::select_object(dc, g::get_stock_object(g::WHITE_BRUSH));
  g::rectangle(dc, 20, 140, 620, 300);
  for (int y = 180; y < 300; y += 40) {
    g::move_to(dc, 20, y);
    g::line_to(dc, 620, y);
  }
  g::move_to(dc, 320, 140);
  g::line_to(dc, 320, 300);
  const char* rows[][2] = {{"品番", "数量"}, {"ソフトバンパー表示", "1,250"}, {"ポンプ（純正）", "48"}, {"ワイパー替えゴム", "7"}};
  for (int i = 0; i < 4; ++i) {
    RECT left{28, 140 + 40 * i, 316, 180 + 40 * i};
    RECT right{324, 140 + 40 * i, 612, 180 + 40 * i};
    g::draw_text(dc, rows[i][0], -1, &left, g::DT_LEFT | g::DT_VCENTER | g::DT_SINGLELINE);
    g::draw_text(dc, rows[i][1], -1, &right, g::DT_RIGHT | g::DT_VCENTER | g::DT_SINGLELINE);
  }

  // The child button has a surface of its own.
  HDC b = g::get_dc(button, 160, 44);
  RECT brect{0, 0, 160, 44};
  HBRUSH grey = g::create_solid_brush(g::rgb(0xD4, 0xD0, 0xC8));
  g::fill_rect(b, &brect, grey);
  g::select_object(b, g::get_stock_object(g::NULL_BRUSH));
  g::rectangle(b, 0, 0, 160, 44);
  g::select_object(b, gothic);
  g::set_bk_mode(b, g::TRANSPARENT);
  g::draw_text(b, "Ｆ１２ 終了", -1, &brect, g::DT_CENTER | g::DT_VCENTER | g::DT_SINGLELINE);
  bool ok = g::write_window_png(frame, png, {{button, 460, 330}});

  g::select_object(b, g::get_stock_object(g::SYSTEM_FONT));
  g::release_dc(button, b);
  g::select_object(dc, old);
  g::select_object(dc, g::get_stock_object(g::BLACK_PEN));
  g::release_dc(frame, dc);
  for (HGDIOBJ o : {face, navy, title, mincho, gothic, pen, grey}) g::delete_object(o);
  return ok;
}

// Two A4 pages in the low-metric mapping mode: a heading and a grid.
bool print_pages(const std::string& pdf) {
  g::PrinterSetup setup;
  setup.device = "PDF";
  setup.dpi = 150;
  setup.pdf_path = pdf;
  HDC dc = g::create_printer_dc(setup);
  g::start_doc(dc, "draw_sample");
  HFONT mincho = font(60, "ＭＳ 明朝");  // 6 mm
  for (int page = 1; page <= 2; ++page) {
    g::start_page(dc);
    g::set_map_mode(dc, g::MM_LOMETRIC);
    HGDIOBJ old = g::select_object(dc, mincho);
    char line[64];
    std::snprintf(line, sizeof line, "印刷見本　%dページ", page);
    text(dc, 200, -200, line);
    g::rectangle(dc, 200, -400, 1900, -1400);
    g::select_object(dc, old);
    g::end_page(dc);
  }
  bool ok = g::end_doc(dc) > 0;
  g::delete_dc(dc);
  g::delete_object(mincho);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string png = argc > 1 ? argv[1] : "draw_sample.png";
  std::string pdf = argc > 2 ? argv[2] : "draw_sample.pdf";
  bool ok = draw_window(png) && print_pages(pdf);
  std::printf("%s: %s, %s\n", ok ? "written" : "failed", png.c_str(), pdf.c_str());
  return ok ? 0 : 1;
}
