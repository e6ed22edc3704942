// Draws each of the eight form controls in a few states and writes them as
// one PNG, so that a person can check bevels, rows, fonts, the "&" rules
// and the guide buttons' key names without a display.
//
// A second picture shows a command bar made of real windows from a dialog
// template: the prompt strip, the command field armed with its guide
// buttons linked, and the ten guide buttons showing the labels the focused
// field wrote into them.
//
// usage: olec_sample [out.png] [bar.png]
#include <cstdio>
#include <string>
#include <vector>

#include <stdlib.h>

#include <filesystem>

#include "controls/control_base.h"
#include "controls/factories.h"
#include "controls/module_exports.h"
#include "platform/com/containment.h"
#include "platform/com/dispatch.h"
#include "platform/gdi/gdi.h"
#include "platform/registry/registry.h"
#include "platform/win/dialog.h"
#include "platform/win/focus.h"
#include "platform/win/geometry.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace g = platform::gdi;
namespace com = platform::com;
using yorbolec::Kind;

namespace {

// One cell of the sheet. main draws it in a 260 x 80 cell, 10 in from the left and 24 down, so a
// sample wider than 250 or taller than 56 would run into its neighbour.
struct Sample {
  Kind kind;
  const char* label;  // what the picture shows, for the legend
  int w, h;
  // Applied in list order on a fresh control. Negative ids are the standard OLE ones (-518
  // caption, -517 text, -513 and -501 text and back colour); positive ids are a control's own.
  std::vector<std::pair<com::DISPID, com::Variant>> props;
};

com::Variant t(const char* s) { return com::Variant::text(s); }
// Narrows to 16 bits, so v must stay within -32768 to 32767.
com::Variant n(int v) { return com::Variant::i2(static_cast<int16_t>(v)); }
com::Variant c(uint32_t v) { return com::Variant::color(v); }

// Colours are 0x00BBGGRR: kCream is red F0, green F0, blue E0.
const uint32_t kCream = 0x00E0F0F0, kBlue = 0x00800000, kWhite = 0x00FFFFFF, kBlack = 0;

// List order is sheet order, left to right and three to a row.
std::vector<Sample> samples() {
  return {
      {Kind::Action, "Action 2 rows", 60, 30, {{-518, t("取消")}, {-501, c(kCream)}}},
      {Kind::Action, "Action 3 rows", 60, 50, {{-518, t("戻る")}, {-501, c(kCream)}}},
      {Kind::Action, "Action other", 60, 30, {{-518, t("ＯＫ ")}, {-501, c(kCream)}}},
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

namespace win = platform::win;

// The command bar: prompt 5001, command field 6001, guide buttons 7001-7010.
bool write_command_bar(const std::string& path) {
  // mkdtemp writes the final name over the X's, so this must be a writable array, not a pointer to
  // a literal.
  char tmpl[] = "/tmp/olecsampleXXXXXX";
  std::filesystem::path dir = mkdtemp(tmpl);
  // Set before registration, so that the class entries go to a store in the temporary folder.
  platform::registry::set_store(std::make_shared<platform::registry::Store>(dir / "REGISTRY.DAT"));
  if (DllRegisterServer() != com::S_OK) return false;
  com::enable_control_containment();
  // A template item names its control by the class id in text form, which is why containment is
  // enabled before the dialog is created.
  auto id = [](Kind k) { return com::format_guid(yorbolec::control_clsid(k)); };
  win::DialogTemplate bar;
  bar.style = win::WS_CHILD | win::WS_VISIBLE;
  // Template sizes are dialog units, not pixels, so the picture's size and the child positions are
  // later read from the windows.
  bar.cx = 320;
  bar.cy = 40;
  bar.items.push_back({.class_name = id(Kind::Cmd), .id = 5001, .x = 0, .y = 0, .cx = 240, .cy = 14});
  bar.items.push_back({.class_name = id(Kind::CmdIn), .id = 6001, .x = 244, .y = 0, .cx = 76, .cy = 14});
  // Ten buttons of 32 fill the 320 width exactly: the last starts at 288. Their bottom, 16 + 24,
  // is the bar's height of 40.
  for (int i = 0; i < 10; ++i)
    bar.items.push_back({.class_name = id(Kind::Action), .id = 7001 + i, .x = i * 32, .y = 16, .cx = 32, .cy = 24});
  HWND frame = win::create_window({.class_name = "Frame", .style = win::WS_VISIBLE, .cx = 660, .cy = 120});
  HWND dlg = win::create_dialog(bar, frame, [](HWND, UINT, WPARAM, LPARAM) { return std::nullopt; });
  if (!dlg) return false;
  auto& prompt = com::dispatch_of(win::get_dlg_item(dlg, 5001));
  com::set_property(prompt, com::DISPID_CAPTION, t("コードを入力して下さい"));
  com::set_property(prompt, com::DISPID_BACKCOLOR, c(kWhite));
  HWND field = win::get_dlg_item(dlg, 6001);
  auto& in = com::dispatch_of(field);
  com::set_property(in, com::DISPID_BACKCOLOR, c(kWhite));
  com::set_property(in, com::DISPID_TEXT, t("1"));
  // Guide buttons in the order of the guide-button table.
  const com::DISPID links[10] = {18, 19, 20, 17, 12, 13, 14, 21, 22, 15};
  // Entry i of links pairs with button 7001 + i: at i = 3 the field's property 17 receives the
  // window of button 7004.
  for (int i = 0; i < 10; ++i) {
    HWND b = win::get_dlg_item(dlg, 7001 + i);
    com::set_property(com::dispatch_of(b), com::DISPID_BACKCOLOR, c(kCream));
    com::set_property(in, links[i], com::Variant::window(b));
  }
  // Nine separate bits, 7804 together, which still fits the 16-bit value.
  com::set_property(in, 11, n(512 | 1024 | 64 | 32 | 8 | 16 | 4 | 2048 | 4096));
  // Focus comes after the links and flags, because the focused field writes its labels into the
  // buttons linked by then.
  win::set_focus(field);
  std::vector<g::ChildSurface> children;
  for (HWND child : win::child_windows(dlg)) {
    // Paints now what is still pending, so that the child's surface is current when the PNG is
    // written.
    win::update_window(child);
    RECT r{};
    win::get_window_rect(child, &r);
    POINT p{r.left, r.top};
    // Window rectangles are in screen coordinates; the picture needs offsets from the dialog's
    // client corner.
    win::screen_to_client(dlg, &p);
    children.push_back({child, p.x, p.y});
  }
  RECT all{};
  win::get_client_rect(dlg, &all);
  HDC dc = g::get_dc(dlg, all.right, all.bottom);
  g::pat_blt(dc, 0, 0, all.right, all.bottom, g::WHITENESS);
  g::release_dc(dlg, dc);
  bool ok = g::write_window_png(dlg, path, children);
  std::filesystem::remove_all(dir);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = argc > 1 ? argv[1] : "olec_sample.png";
  std::string bar = argc > 2 ? argv[2] : "olec_command_bar.png";
  bool bar_ok = write_command_bar(bar);
  std::printf("%s %s\n", bar_ok ? "wrote" : "could not write", bar.c_str());
  auto list = samples();
  const int cols = 3, cell_w = 260, cell_h = 80;
  // Rounds up so a part-filled row still gets space: 15 samples give (15 + 2) / 3 = 5 rows, a
  // sheet of 780 x 400.
  int rows = static_cast<int>((list.size() + cols - 1) / cols);
  int W = cols * cell_w, H = rows * cell_h;
  HDC dc = g::create_compatible_dc(0);
  HBITMAP bm = g::create_bitmap(W, H);
  g::select_object(dc, bm);
  g::pat_blt(dc, 0, 0, W, H, g::WHITENESS);
  // A negative height asks for 12-pixel characters rather than a 12-pixel line cell; 128 is the
  // Shift-JIS character set.
  HFONT legend = g::create_font(-12, 0, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 0, "ＭＳ ゴシック");
  for (size_t i = 0; i < list.size(); ++i) {
    auto& s = list[i];
    // Sample 7 falls in column 1, row 2, so its legend starts at x = 270, y = 168.
    int x = static_cast<int>(i % cols) * cell_w + 10, y = static_cast<int>(i / cols) * cell_h + 8;
    auto control = yorbolec::make_control(s.kind);
    // Defaults go in first; run after the properties, this could overwrite them.
    control->init_new();
    for (auto& [id, v] : s.props) control->put_property(id, v);
    HGDIOBJ old = g::select_object(dc, legend);
    g::set_text_color(dc, 0);
    g::set_bk_mode(dc, g::TRANSPARENT);
    g::text_out(dc, x, y, s.label, static_cast<int>(std::string(s.label).size()));
    // Puts the former font back, so the control does not start out with the legend's.
    g::select_object(dc, old);
    // The control draws from 0,0, so the origin moves to just below the legend. It must return to
    // 0,0 afterwards, as the next legend is placed in sheet coordinates.
    g::set_viewport_org(dc, x, y + 16);
    control->draw(dc, RECT{0, 0, s.w, s.h});
    g::set_viewport_org(dc, 0, 0);
  }
  bool ok = g::write_dc_png(dc, out);
  std::printf("%s %s\n", ok ? "wrote" : "could not write", out.c_str());
  // The exit code reports the sheet alone; the command bar's result is only printed.
  return ok ? 0 : 1;
}
