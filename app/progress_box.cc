/*
 * Shows a modeless dialog with a progress bar and an optional Cancel button. create() builds it
 * from a template held in code and installs a handler that works on the object, and step() then
 * advances the bar. Cancel and destroy() both clear m_hwnd, after which step() does nothing, while
 * m_interrupted still tells that the user cancelled.
 */
#include "app/progress_box.h"

#include "platform/win/controls/controls.h"
#include "platform/win/dialog.h"
#include "platform/win/geometry.h"
#include "platform/win/messages.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"

namespace app4070 {

namespace win = platform::win;

namespace {

const win::DialogTemplate& progress_template() {
  static const win::DialogTemplate t = [] {
    win::DialogTemplate d;
    d.caption = "処理中";
    d.style = win::WS_POPUP | win::WS_CAPTION | win::DS_MODALFRAME;
    d.cx = 216;
    d.cy = 40;
    d.font_face = "ＭＳ Ｐゴシック";
    d.font_points = 9;
    d.items = {
        {.class_name = win::kStaticClass, .id = -1, .x = 2, .y = 2, .cx = 212, .cy = 8,
         .text = "中断する場合は、下記のキャンセルをマウスでクリックして下さい。", .style = win::SS_CENTER},
        {.class_name = win::kProgressClass, .id = kProgressBarId, .x = 2, .y = 12, .cx = 212, .cy = 10,
         .style = win::WS_BORDER},
        {.class_name = win::kButtonClass, .id = kProgressCancelId, .x = 83, .y = 24, .cx = 50, .cy = 14,
         .text = "ｷｬﾝｾﾙ", .style = win::WS_TABSTOP | win::BS_PUSHBUTTON},
    };
    return d;
  }();
  return t;
}

}  // namespace

// The text pointer is kept, not copied, so the string must live until create() has read it.
ProgressBox::ProgressBox(HWND owner, const char* text) : m_owner(owner), m_text(text) {}

ProgressBox::~ProgressBox() { destroy(); }

bool ProgressBox::create(unsigned maximum, bool cancel_visible) {
  // The handler holds `this`, so the object must outlive the dialog; the destructor sees to that.
  m_hwnd = win::create_dialog(progress_template(), m_owner, [this](HWND dlg, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    // The low word of wp is the control id; IDCANCEL ends the run even when the button is hidden.
    if (msg == win::WM_COMMAND && ((wp & 0xFFFF) == kProgressCancelId || (wp & 0xFFFF) == win::IDCANCEL)) {
      m_interrupted = true;
      win::destroy_window(dlg);
      m_hwnd = 0;
      return 1;
    }
    return std::nullopt;
  });
  if (!m_hwnd) return false;
  // A null or empty text leaves the template's caption.
  if (m_text && *m_text) win::set_window_text(m_hwnd, m_text);
  HWND bar = win::get_dlg_item(m_hwnd, kProgressBarId);
  win::send_message(bar, win::PBM_SETRANGE32, 0, static_cast<LPARAM>(maximum));
  win::send_message(bar, win::PBM_SETSTEP, 1, 0);
  if (!cancel_visible) win::show_window(win::get_dlg_item(m_hwnd, kProgressCancelId), win::SW_HIDE);
  win::show_window(m_hwnd, win::SW_SHOW);
  return true;
}

void ProgressBox::step() {
  if (m_hwnd) win::send_message(win::get_dlg_item(m_hwnd, kProgressBarId), win::PBM_STEPIT, 0, 0);
}

void ProgressBox::destroy() {
  if (m_hwnd && win::is_window(m_hwnd)) win::destroy_window(m_hwnd);
  m_hwnd = 0;
}

}  // namespace app4070
