// Draws each of the eight form controls in a few states and writes them as
// one PNG, so that a person can check bevels, rows, fonts, the "&" rules
// and the guide buttons' key names without a display.
//
// usage: olec_sample [out.png]
#include <cstdio>
#include <string>
#include <vector>

#include "controls/control_base.h"
#include "controls/factories.h"
#include "platform/com/dispatch.h"
#include "platform/gdi/gdi.h"

namespace g = platform::gdi;
namespace com = platform::com;
using yorbolec::Kind;

namespace {

struct Sample {
  Kind kind;
  const char* label;  // what the picture shows, for the legend
  int w, h;
  std::vector<std::pair<com::DISPID, com::Variant>> props;
};

com::Variant t(const char* s) { return com::Variant::text(s); }
com::Variant n(int v) { return com::Variant::i2(static_cast<int16_t>(v)); }
com::Variant c(uint32_t v) { return com::Variant::color(v); }

const uint32_t kCream = 0x00E0F0F0, kBlue = 0x00800000, kWhite = 0x00FFFFFF, kBlack = 0;

std::vector<Sample> samples() {
  return {
      {Kind::Action, "Action 2 rows", 60, 40, {{-518, t("取消")}, {-501, c(kCream)}}},
      {Kind::Action, "Action 3 rows", 60, 50, {{-518, t("戻る")}, {-501, c(kCream)}}},
      {Kind::Action, "Action other", 60, 40, {{-518, t("ＯＫ ")}, {-501, c(kCream)}}},
      {Kind::Action, "Action inset 3", 60, 50, {{-518, t("終了")}, {1, n(0)}, {2, n(3)}}},
      {Kind::Cmd, "Cmd prompt", 240, 30, {{-518, t("コードを入力して下さい")}, {-501, c(kWhite)}}},
      {Kind::Panel, "Panel", 240, 30, {{-518, t("互換品番検索")}, {-501, c(0x00C0E0C0)}}},
      {Kind::Item, "Item A&B", 120, 30, {{-518, t("A&B 品番")}}},
      {Kind::Item, "Item Line 2", 120, 40, {{-518, t("ABCDEFG")}, {4, n(2)}}},
      {Kind::Item, "Item Line 0", 120, 30, {{-518, t("hidden")}, {4, n(0)}}},
      {Kind::Output, "Output A&B", 160, 30, {{-518, t("A&B 1,234")}, {-501, c(kWhite)}}},
      {Kind::Output, "Output bevel 0", 160, 30, {{-518, t("右寄せ")}, {2, n(0)}, {-501, c(kWhite)}}},
      {Kind::CmdIn, "CmdIn 123", 120, 30, {{-517, t("123")}, {-501, c(kWhite)}}},
      {Kind::Input, "Input text", 200, 30, {{-517, t("ｿﾙﾃ 品番 &1")}, {8, n(12)}, {-501, c(kWhite)}}},
      {Kind::Input, "Input masked", 200, 30,
       {{-517, t("ab あ")}, {8, n(8)}, {-513, c(kCream)}, {-501, c(kCream)}}},
      {Kind::Input1, "Input1 raised", 200, 30, {{-517, t("クリック")}, {8, n(10)}, {1, n(1)}, {-513, c(kBlack)}}},
  };
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = argc > 1 ? argv[1] : "olec_sample.png";
  auto list = samples();
  const int cols = 3, cell_w = 260, cell_h = 80;
  int rows = static_cast<int>((list.size() + cols - 1) / cols);
  int W = cols * cell_w, H = rows * cell_h;
  HDC dc = g::create_compatible_dc(0);
  HBITMAP bm = g::create_bitmap(W, H);
  g::select_object(dc, bm);
  g::pat_blt(dc, 0, 0, W, H, g::WHITENESS);
  HFONT legend = g::create_font(-12, 0, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 0, "ＭＳ ゴシック");
  for (size_t i = 0; i < list.size(); ++i) {
    auto& s = list[i];
    int x = static_cast<int>(i % cols) * cell_w + 10, y = static_cast<int>(i / cols) * cell_h + 8;
    auto control = yorbolec::make_control(s.kind);
    control->init_new();
    for (auto& [id, v] : s.props) control->put_property(id, v);
    HGDIOBJ old = g::select_object(dc, legend);
    g::set_text_color(dc, 0);
    g::set_bk_mode(dc, g::TRANSPARENT);
    g::text_out(dc, x, y, s.label, static_cast<int>(std::string(s.label).size()));
    g::select_object(dc, old);
    g::set_viewport_org(dc, x, y + 16);
    control->draw(dc, RECT{0, 0, s.w, s.h});
    g::set_viewport_org(dc, 0, 0);
  }
  bool ok = g::write_dc_png(dc, out);
  std::printf("%s %s\n", ok ? "wrote" : "could not write", out.c_str());
  return ok ? 0 : 1;
}
