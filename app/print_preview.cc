// The print preview: the printer's device mode and DC prepared as for
// printing, then the kept preview pages drawn one by one (low-metric
// mapping) into a page picture shown in a window of its own, with
// 前㌻/次㌻/閉じる (PgUp, PgDn, Esc). The device mode and the printer DC
// are released when the preview closes.
#include <cstdio>
#include <exception>
#include <string>

#include "app/print_commands.h"
#include "common/print/printer_dc_calls.h"
#include "common/util/message_box.h"
#include "common/util/runtime/memory_block.h"
#include "platform/win/message_box.h"
#include "platform/gdi/gdi.h"
#include "platform/win/controls/controls.h"
#include "platform/win/focus.h"
#include "platform/win/geometry.h"
#include "platform/win/keys.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"

namespace app4070 {

namespace win = platform::win;
namespace g = platform::gdi;

namespace {

// Button ids, which come back in the low word of WM_COMMAND's wParam.
constexpr int kPrev = 1, kNext = 2, kClose = 3;
// Two pixels per millimetre: 210 x 297 mm gives 420 x 594.
constexpr int kPageW = 420, kPageH = 594;  // the page picture: A4 at half size
constexpr int kButtonsH = 30;

void say(HWND owner, PCC* pcc, const char* text) { OkMessageBox(owner, pcc->MsgCaption, text); }

// A modal window: run() returns only when the preview is over. Pages are drawn through Print.cDC2,
// so that DC must have its bitmap selected before run() and stay alive until it returns.
class PreviewWindow {
 public:
  PreviewWindow(HWND owner, CForm& form, PCC* pcc) : m_owner(owner), m_form(form), m_pcc(pcc) {}

  void run() {
    unsigned pages = m_form.PageCount;
    // A document without pages still shows "1 / 1"; show_page leaves that sheet white because page
    // 1 lies past PageCount.
    m_last = pages ? pages : 1;
    // The wanted client area, 440 x 644, is grown here to the outer size. The left and top edges
    // may turn negative, so width and height are taken as differences below.
    RECT r{0, 0, kPageW + 20, kPageH + kButtonsH + 20};
    win::adjust_window_rect(&r, win::WS_OVERLAPPED | win::WS_CAPTION | win::WS_SYSMENU, 0);
    m_hwnd = win::create_window({.class_name = "R4070Preview",
                                 .text = "印刷プレビュー",
                                 .style = win::WS_OVERLAPPED | win::WS_CAPTION | win::WS_SYSMENU,
                                 .owner = m_owner,
                                 .proc = [this](HWND h, UINT m, WPARAM w, LPARAM l) { return proc(h, m, w, l); },
                                 .x = 40,
                                 .y = 40,
                                 .cx = r.right - r.left,
                                 .cy = r.bottom - r.top});
    if (!m_hwnd) return;
    add_button(kPrev, "前㌻", 10);
    add_button(kNext, "次㌻", 90);
    add_button(kClose, "閉じる", 170);
    m_page_view = win::create_window({.class_name = "R4070PreviewPage",
                                      .style = win::WS_CHILD | win::WS_VISIBLE,
                                      .parent = m_hwnd,
                                      .x = 10,
                                      .y = kButtonsH + 10,
                                      .cx = kPageW,
                                      .cy = kPageH});
    HWND top = win::get_top_level(m_owner);
    // With the top-level window disabled, the user cannot start another command in it while the
    // loop below runs.
    win::enable_window(top, false);
    win::show_window(m_hwnd, win::SW_SHOW);
    win::set_focus(m_hwnd);
    show_page(1);
    win::LoopScope scope("print preview");
    // Closing only sets m_done; the second test ends the loop if the window was destroyed by some
    // other route, after which m_done might never be set.
    win::pump_until([this] { return m_done || !win::is_window(m_hwnd); });
    // Enabled again before the preview is destroyed: otherwise Windows, finding the owner
    // disabled, could activate another program's window.
    win::enable_window(top, true);
    win::set_active_window(top);
    if (win::is_window(m_hwnd)) win::destroy_window(m_hwnd);
  }

  HWND hwnd() const { return m_hwnd; }

 private:
  void add_button(int id, const char* text, int x) {
    win::create_window({.class_name = win::kButtonClass,
                        .text = text,
                        .style = win::WS_CHILD | win::WS_VISIBLE | win::WS_TABSTOP,
                        .parent = m_hwnd,
                        .id = id,
                        .x = x,
                        .y = 4,
                        .cx = 72,
                        .cy = 24});
  }

  // Draws the page into the view's surface: white paper, the page's
  // metafile in low-metric units scaled to the picture.
  void show_page(unsigned page) {
    // go() counts from this page, so it is set even if the metafile then fails to play.
    m_page = page;
    char title[64];
    std::snprintf(title, sizeof title, "印刷プレビュー  %u / %u", page, m_last);
    win::set_window_text(m_hwnd, title);
    HDC view = g::get_dc(m_page_view, kPageW, kPageH);
    g::pat_blt(view, 0, 0, kPageW, kPageH, g::WHITENESS);
    HDC dc = m_pcc->Print.cDC2.hDC;
    int pw = g::get_device_caps(dc, g::HORZRES), ph = g::get_device_caps(dc, g::VERTRES);
    // pw and ph are pixels, so the sheet is cleared while the DC is still in MM_TEXT, the mode the
    // previous call left it in.
    g::pat_blt(dc, 0, 0, pw, ph, g::WHITENESS);
    // Units become 0.1 mm with y growing upwards, so the sheet lies at negative y below its top
    // edge.
    g::set_map_mode(dc, g::MM_LOMETRIC);
    HMETAFILE mf = page_entry(m_form.PreviewPages, page);
    // A page within PageCount must have a metafile that plays; a failure is reported, and whatever
    // is on the sheet is still shown. Pages past the count stay white without a message.
    if (page <= m_form.PageCount && (!mf || !g::play_metafile(dc, mf))) {
      std::snprintf(m_pcc->MsgBuf, sizeof m_pcc->MsgBuf, "PlayMetaFile Error(Page=%d)", static_cast<int>(page));
      say(m_hwnd, m_pcc, m_pcc->MsgBuf);
    }
    // Back to pixels for the source size in the blit and for the next call's clearing.
    g::set_map_mode(dc, g::MM_TEXT);
    g::stretch_blt(view, 0, 0, kPageW, kPageH, dc, 0, 0, pw, ph, g::SRCCOPY);
    g::release_dc(m_page_view, view);
    win::invalidate(m_page_view);
  }

  void go(int delta) {
    // Signed, so that stepping back from page 1 gives 0 and is refused with a beep, leaving the
    // current page as it is.
    long next = static_cast<long>(m_page) + delta;
    if (next < 1 || next > static_cast<long>(m_last)) {
      win::message_beep(0);
      return;
    }
    show_page(static_cast<unsigned>(next));
  }

  LRESULT proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
      case win::WM_COMMAND:
        if ((wp & 0xFFFF) == kPrev) go(-1);
        if ((wp & 0xFFFF) == kNext) go(1);
        if ((wp & 0xFFFF) == kClose) m_done = true;
        return 0;
      case win::WM_KEYDOWN:
        if (wp == win::VK_PRIOR) go(-1);
        if (wp == win::VK_NEXT) go(1);
        if (wp == win::VK_ESCAPE) m_done = true;
        return 0;
      case win::WM_CLOSE:
        // Not passed on, as the default handling would destroy the window at once; run() first
        // enables the owner and then destroys it.
        m_done = true;
        return 0;
      default:
        return win::def_window_proc(h, msg, wp, lp);
    }
  }

  HWND m_owner;
  CForm& m_form;
  PCC* m_pcc;
  HWND m_hwnd = 0, m_page_view = 0;
  // m_page stays within 1 to m_last, and m_last is at least 1.
  unsigned m_page = 1, m_last = 1;
  bool m_done = false;
};

// Preview preparation; false ends the preview (the text was shown).
bool prepare(HWND owner, PCC* pcc) {
  // Early returns release nothing: what was obtained so far is kept in pcc->Print, and
  // preview_command calls end_preview whether this succeeds or not.
  PrintContext& print = pcc->Print;
  // Movable, kept locked until the preview ends.
  HGLOBAL handle = 0;
  print.DevModePtr = GMemoryAlloc(0, pcc->MsgCaption, 0x0002, 16384, "DeviceMode", &handle);
  print.DevModeHandle = handle;
  // The handle is tested before the pointer to tell a failed allocation from a failed lock.
  if (!print.DevModeHandle) {
    say(owner, pcc, "DeviceMode GlobalAlloc Error");
    return false;
  }
  if (!print.DevModePtr) {
    say(owner, pcc, "DeviceMode GlobalLock Error");
    return false;
  }
  if (!GetPrinterDeviceMode32(owner, pcc->MsgCaption, pcc->IniPath, pcc->ProgramNoText, &print)) {
    say(owner, pcc, "Fault Return from GetPrinterDeviceMode32()");
    return false;
  }
  if (!GetPrinterCDC(owner, pcc->MsgCaption, pcc->IniPath, pcc->ProgramNoText, &print)) {
    say(owner, pcc, "Fault Return from GetPrinterCDC()");
    return false;
  }
  return true;
}

// The preview's page picture: a memory DC of the printer page's size at
// the screen's resolution.
HDC preview_dc(const PrintContext& print, HBITMAP* bitmap) {
  // Sizes are in millimetres, with A4 standing in when there is no printer DC or either size is
  // not positive. At 96 dots per 25.4 mm, multiplying before dividing, 210 x 297 gives 793 x 1122
  // pixels.
  int mm_w = print.cDC1.hDC ? g::get_device_caps(print.cDC1.hDC, g::HORZSIZE) : 210;
  int mm_h = print.cDC1.hDC ? g::get_device_caps(print.cDC1.hDC, g::VERTSIZE) : 297;
  if (mm_w <= 0 || mm_h <= 0) mm_w = 210, mm_h = 297;
  HDC dc = g::create_compatible_dc(0);
  *bitmap = g::create_bitmap(mm_w * 96 * 10 / 254, mm_h * 96 * 10 / 254);
  // A new memory DC holds only a 1 x 1 bitmap until a real one is selected. The caller must delete
  // both DC and bitmap.
  g::select_object(dc, *bitmap);
  return dc;
}

// Also runs after a prepare() that stopped halfway, so the printer DC may be 0 here.
void end_preview(HWND owner, PCC* pcc) {
  PrintContext& print = pcc->Print;
  if (print.cDC1.hDC) g::delete_dc(print.cDC1.hDC);
  print.cDC1.hDC = 0;
  print.DevModePtr = nullptr;
  HGLOBAL handle = print.DevModeHandle;
  GMemoryFree(0, pcc->MsgCaption, &handle, "DeviceMode");
  // GMemoryFree gets the handle by address; a value still there afterwards is taken as failure.
  // The stored handle is cleared either way.
  if (handle != 0) say(owner, pcc, "DeviceMode GlobalFree Error");
  print.DevModeHandle = 0;
}

}  // namespace

// A refused printer returns before anything is acquired, so that path needs no end_preview.
void preview_command(HWND owner, CForm& form, PCC* pcc) {
  if (!printer_usable(owner, pcc)) return;
  try {
    if (prepare(owner, pcc)) {
      HBITMAP bitmap = 0;
      pcc->Print.cDC2.hDC = preview_dc(pcc->Print, &bitmap);
      PreviewWindow window(owner, form, pcc);
      window.run();
      // The DC goes first, since a bitmap cannot be deleted while selected into a DC.
      g::delete_dc(pcc->Print.cDC2.hDC);
      g::delete_object(bitmap);
      pcc->Print.cDC2.hDC = 0;
    }
  } catch (const std::exception& e) {
    std::snprintf(pcc->MsgBuf, sizeof pcc->MsgBuf, "Fault PrintPreview(): %s", e.what());
    say(owner, pcc, pcc->MsgBuf);
  }
  // Placed after the try block so that success, a failed prepare() and a caught exception all
  // release the device mode and printer DC.
  end_preview(owner, pcc);
}

}  // namespace app4070
