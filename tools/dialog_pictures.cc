// Each of YORB32's common dialogs in a few steps of a key script, one PNG
// per step: dialog_pictures [folder]. The form controls show their own
// pixels; the platform's built-in controls (buttons, lists, group boxes)
// draw nothing themselves, so they are sketched here from their state.
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "common/dialogs/calendar_dialog.h"
#include "common/dialogs/field_dialogs.h"
#include "common/dialogs/print_setup_dialogs.h"
#include "common/dialogs/spool_dialog.h"
#include "common/print/hard_copy.h"
#include "controls/module_exports.h"
#include "platform/com/containment.h"
#include "platform/fs/temp_drives.h"
#include "platform/gdi/gdi.h"
#include "platform/profile/profile.h"
#include "platform/profile/win_ini.h"
#include "platform/registry/registry.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialog.h"
#include "platform/win/focus.h"
#include "platform/win/geometry.h"
#include "platform/win/keys.h"
#include "platform/win/messages.h"
#include "platform/win/styles.h"
#include "platform/win/test_driver.h"
#include "platform/win/window.h"

namespace g = platform::gdi;
namespace win = platform::win;
namespace fs = std::filesystem;

namespace {

// A COLORREF is 0x00BBGGRR, so the caption's 0x800000 is dark blue.
constexpr COLORREF kFace = 0xF0F0F0, kCaption = 0x800000, kWhite = 0xFFFFFF, kBlack = 0, kShadow = 0x808080;

// Set by main before any script runs, as snap() builds its paths from it.
fs::path g_out;
// Pictures written successfully; main derives its exit code from it.
int g_pictures = 0;

// The fill covers the whole rectangle and the edge is drawn over it, so the order counts. Equal
// colours give a plain patch without a visible edge.
void box(HDC dc, RECT r, COLORREF fill, COLORREF edge) {
  HBRUSH f = g::create_solid_brush(fill), e = g::create_solid_brush(edge);
  g::fill_rect(dc, &r, f);
  g::frame_rect(dc, &r, e);
  g::delete_object(f);
  g::delete_object(e);
}

// DT_VCENTER works only together with DT_SINGLELINE, so both are added for every caller; `format`
// brings just the horizontal alignment.
void text(HDC dc, RECT r, const std::string& s, UINT format, COLORREF color = kBlack) {
  g::set_text_color(dc, color);
  g::draw_text(dc, s.c_str(), static_cast<int>(s.size()), &r, format | g::DT_SINGLELINE | g::DT_VCENTER);
}

// A built-in control from its class, style and state.
void sketch(HDC dc, HWND c, RECT r) {
  // `r` is already in the picture's coordinates, while class, caption and state are asked of the
  // live control.
  std::string cls = win::get_class_name(c), caption = win::get_window_text(c);
  DWORD style = static_cast<DWORD>(win::get_window_long(c, win::GWL_STYLE));
  if (cls == win::kButtonClass) {
    // The low four bits hold the button kind; other style flags must be masked off before
    // comparing.
    DWORD kind = style & 0xF;
    if (kind == win::BS_GROUPBOX) {
      // The frame starts 6 pixels down so that its top edge runs behind the 13-pixel caption
      // strip. The strip is then blanked in the face colour, 4 pixels wider than the text, which
      // leaves the usual gap in the frame.
      RECT f{r.left, r.top + 6, r.right, r.bottom};
      box(dc, f, kFace, kShadow);
      SIZE s{};
      g::get_text_extent_point(dc, caption.c_str(), static_cast<int>(caption.size()), &s);
      RECT t{r.left + 6, r.top, r.left + 10 + s.cx, r.top + 13};
      box(dc, t, kFace, kFace);
      text(dc, t, caption, g::DT_LEFT);
    } else if (kind == win::BS_AUTORADIOBUTTON) {
      int cy = (r.top + r.bottom) / 2;
      // ellipse() fills with the selected brush: white for the 12-pixel circle, then black for the
      // 6-pixel dot of a checked button.
      g::select_object(dc, g::get_stock_object(g::WHITE_BRUSH));
      g::ellipse(dc, r.left, cy - 6, r.left + 12, cy + 6);
      if (win::send_message(c, win::BM_GETCHECK, 0, 0) == win::BST_CHECKED) {
        g::select_object(dc, g::get_stock_object(g::BLACK_BRUSH));
        g::ellipse(dc, r.left + 3, cy - 3, r.left + 9, cy + 3);
      }
      text(dc, {r.left + 16, r.top, r.right, r.bottom}, caption, g::DT_LEFT);
    } else {
      // Every other button kind lands here and is drawn as a push button. The focus box fills its
      // inside too, so the caption has to come last.
      box(dc, r, kFace, (kind == win::BS_DEFPUSHBUTTON) ? kBlack : kShadow);
      if (win::get_focus() == c) box(dc, {r.left + 3, r.top + 3, r.right - 3, r.bottom - 3}, kFace, kShadow);
      text(dc, r, caption, g::DT_CENTER);
    }
  } else if (cls == win::kComboBoxClass) {
    // Only the closed field, 18 pixels high, since the control's rectangle may include the
    // drop-down list.
    RECT field{r.left, r.top, r.right, r.top + 18};
    box(dc, field, kWhite, kShadow);
    LRESULT sel = win::send_message(c, win::CB_GETCURSEL, 0, 0);
    std::string current;
    // CB_GETCURSEL is negative when nothing is selected; the field then stays blank.
    if (sel >= 0) {
      LRESULT n = win::send_message(c, win::CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0);
      // The reported length leaves out the terminating zero that CB_GETLBTEXT writes, so one byte
      // more is reserved and cut off again afterwards.
      current.assign(static_cast<size_t>(n) + 1, '\0');
      win::send_message(c, win::CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(current.data()));
      current.resize(std::strlen(current.c_str()));
    }
    text(dc, {field.left + 3, field.top, field.right - 18, field.bottom}, current, g::DT_LEFT);
    box(dc, {field.right - 17, field.top + 1, field.right - 1, field.bottom - 1}, kFace, kShadow);
    text(dc, {field.right - 17, field.top, field.right - 1, field.bottom}, "▼", g::DT_CENTER);
  } else {
    text(dc, r, caption, g::DT_LEFT);
  }
}

// The active dialog as the screen would show it, frame and caption bar
// included.
void snap(const std::string& name) {
  HWND dlg = win::get_active_window();
  RECT wr{}, cr{};
  win::get_window_rect(dlg, &wr);
  win::get_client_rect(dlg, &cr);
  POINT origin{0, 0};
  win::client_to_screen(dlg, &origin);
  // How far the client area lies inside the window, that is, the widths of the left border and of
  // the caption with the top border.
  int ox = origin.x - wr.left, oy = origin.y - wr.top;
  int w = wr.right - wr.left, h = wr.bottom - wr.top;
  // With less than 20 pixels above the client area there is no room for a caption bar, so the size
  // is worked out anew from the client area: 300 x 200 becomes 304 x 224, with 20 pixels above, 4
  // below and 2 on each side.
  if (oy < 20) oy = 20, h = cr.bottom + 24, ox = 2, w = cr.right + 4;  // a frame of our own
  HBITMAP bmp = g::create_bitmap(w, h);
  HDC dc = g::create_compatible_dc(0);
  g::select_object(dc, bmp);
  box(dc, {0, 0, w, h}, kFace, kShadow);
  box(dc, {1, 1, w - 1, oy - 1}, kCaption, kCaption);
  g::set_bk_mode(dc, g::TRANSPARENT);
  HFONT font = g::create_font(-12, 0, 0, 0, 400, 0, 0, 0, g::SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ Ｐゴシック");
  g::select_object(dc, font);
  text(dc, {6, 1, w, oy - 1}, win::get_window_text(dlg), g::DT_LEFT, kWhite);
  for (HWND c : win::child_windows(dlg)) {
    if (!win::is_window_visible(c)) continue;
    RECT r{};
    win::get_window_rect(c, &r);
    // From screen to picture: relative to the client origin, then shifted by the frame. A control
    // at screen x 130 with the origin at 100 and ox = 2 lands at 32.
    RECT at{r.left - origin.x + ox, r.top - origin.y + oy, r.right - origin.x + ox, r.bottom - origin.y + oy};
    // Any pending repaint must happen before the copy, or the picture would show the state before
    // the last key.
    win::update_window(c);
    // A control with a surface is copied pixel for pixel in the surface's own size; one without a
    // DC is sketched.
    if (HDC src = g::get_dc(c)) {
      SIZE s = g::window_surface_size(c);
      g::bit_blt(dc, at.left, at.top, s.cx, s.cy, src, 0, 0, g::SRCCOPY);
      g::release_dc(c, src);
    } else {
      sketch(dc, c, at);
    }
  }
  std::string path = (g_out / (name + ".png")).string();
  if (g::write_bitmap_png(bmp, path)) ++g_pictures;
  std::printf("%s %s\n", fs::exists(path) ? "wrote" : "could not write", path.c_str());
  // The DC goes before the bitmap and font that are still selected into it.
  g::delete_dc(dc);
  g::delete_object(bmp);
  g::delete_object(font);
}

// Queues a picture at this point of the script, so it shows the effect of the steps before it and
// not of those chained after it. The name is captured by value because the step runs later, when
// the argument may be gone.
win::InputScript& shot(win::InputScript& s, const std::string& name) {
  return s.then(name, [name] { snap(name); });
}

// The scripted input has to exist before the dialog opens and until it returns, so the object
// spans the call.
void run(win::InputScript script, const std::function<void()>& call) {
  win::ScriptedInput input(std::move(script));
  call();
}

}  // namespace

// First a throwaway registry and the form controls, then one block per dialog, each with its
// script and its own input values. The printer dialogs come last because they also need drives,
// printers and an INI file.
int main(int argc, char** argv) {
  g_out = argc > 1 ? argv[1] : "dialog_pictures";
  fs::create_directories(g_out);
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char tmpl[] = "/tmp/dialogpicturesXXXXXX";
  fs::path dir = mkdtemp(tmpl);
  // Before DllRegisterServer, so that the controls are registered in the temporary store.
  platform::registry::set_store(std::make_shared<platform::registry::Store>(dir / "REGISTRY.DAT"));
  if (DllRegisterServer() != 0) return 1;
  platform::com::enable_control_containment();
  HWND frame = win::create_window({.class_name = "Frame", .text = "4070", .style = win::WS_VISIBLE,
                                   .cx = 1000, .cy = 700});
  using win::InputScript;
  namespace vk = platform::win;
  {
    InputScript s;
    shot(s, "password_1_open").chars("abc");
    shot(s, "password_2_typed_masked").key(vk::VK_RETURN);
    char pw[21] = "abc";
    run(std::move(s), [&] { PassWord("R7714070", pw, 0); });
  }
  {
    InputScript s;
    shot(s, "login_1_open").chars("U001");
    shot(s, "login_2_id_typed").key(vk::VK_RETURN).chars("pass");
    shot(s, "login_3_password_masked").key(vk::VK_RETURN);
    char id[21] = "U001", pw[21] = "pass";
    run(std::move(s), [&] { Login("R7714070", id, pw, 0); });
  }
  {
    InputScript s;
    shot(s, "idin_1_preset").chars("9");
    shot(s, "idin_2_typed").key(vk::VK_RETURN);
    char id[21] = "A001";
    run(std::move(s), [&] { IdIn("クライアント指定", "ＩＤ", id, 0); });
  }
  {
    InputScript s;
    shot(s, "calendar_1_this_month").click(1020);
    // Going by the picture names, 1020 goes back a month and 1019 forward: one back and two
    // forward make -1 + 2 = +1, the next month.
    shot(s, "calendar_2_previous_month").click(1019).click(1019);
    shot(s, "calendar_3_next_month").click(1018);
    run(std::move(s), [&] { Calendar(frame, "R7714070", nullptr); });
  }
  {
    COLORREF colors[21];
    // Only entries 3 to 9 are set below; the rest must not stay uninitialised.
    for (auto& c : colors) c = 0;
    colors[3] = 0x000000, colors[4] = 0x800000, colors[5] = 0x000080, colors[6] = 0x000000, colors[7] = 0x800000;
    colors[8] = 0xE0F0F0, colors[9] = 0x000000;
    InputScript s;
    shot(s, "spool_1_prompt").key(vk::VK_F4);
    shot(s, "spool_2_first_page").key(vk::VK_END).chars("3").key(vk::VK_RETURN);
    shot(s, "spool_3_last_page").key(vk::VK_END).chars("5").key(vk::VK_RETURN);
    shot(s, "spool_4_prompt_again").key(vk::VK_F3);
    // 12 in the high word, 0 in the low word: 0x000C0000.
    DWORD range = 12u << 16;
    run(std::move(s), [&] { Spool(frame, colors, &range); });
  }
  // Stands in for drive C until main ends. The folders below must exist before the INI file and
  // the printer port that name them are used.
  platform::fs::TempDrives drives{"C:fixed"};
  fs::create_directories(drives.folder('C') / "WINDOWS");
  fs::create_directories(drives.folder('C') / "OUT");
  fs::create_directories(drives.folder('C') / "R77140" / "DATA");
  platform::profile::declare_printer({"Folder Printer", "YPDF", "C:\\OUT\\"});
  platform::profile::declare_printer({"Dot matrix in the office", "ESCP", "LPT1:"});
  const char* ini = "C:\\R77140\\DATA\\R77140.INI";
  // The same "name,driver,port" text as the printer declared above, and as pc.PrinterName below;
  // the three have to agree.
  platform::profile::write_private_profile_string("4070", "printer", "Folder Printer,YPDF,C:\\OUT\\", ini);
  // One context goes through the next three dialogs in turn, so whatever one of them stores in it
  // is what the following one starts from.
  PrintContext pc{};
  pc.PrinterType = 1;
  pc.PaperKind = 1;
  std::strcpy(pc.PrinterName, "Folder Printer,YPDF,C:\\OUT\\");
  std::strcpy(pc.FaceName, "ＭＳ 明朝");
  {
    InputScript s;
    shot(s, "printer_1_open").choose_item(1009, 1).choose_item(1010, 2).click(1012);
    shot(s, "printer_2_changed").click(1007);
    run(std::move(s), [&] { PrinterInf(frame, ini, "4070", &pc); });
  }
  {
    InputScript s;
    shot(s, "font_1_open").choose_item(1015, 3);
    shot(s, "font_2_chosen").click(1017);
    run(std::move(s), [&] { FaceNameInf(frame, ini, "4070", &pc); });
  }
  {
    InputScript s;
    shot(s, "output_place_1_open").click(1003);
    shot(s, "output_place_2_preview").click(1004);
    run(std::move(s), [&] { OutputPlace(frame, &pc); });
  }
  {
    InputScript s;
    shot(s, "hard_copy_1_open").click(1004).click(1006);
    shot(s, "hard_copy_2_a4_portrait").click(1002);
    uint16_t orientation = 1;
    uint8_t size = 2;
    run(std::move(s), [&] { HardCopyInf(frame, &orientation, &size); });
  }
  // Takes the temporary registry with it; the pictures are in g_out and stay.
  fs::remove_all(dir);
  std::printf("%d pictures in %s\n", g_pictures, g_out.string().c_str());
  // One written picture is enough for success; failures of single pictures show only in the
  // printed lines and the count.
  return g_pictures > 0 ? 0 : 1;
}
