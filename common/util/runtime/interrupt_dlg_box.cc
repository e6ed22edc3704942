// The progress-and-cancel box on the platform's dialogs.
#include "common/util/runtime/interrupt_dlg_box.h"

#include "platform/win/controls/controls.h"
#include "platform/win/geometry.h"
#include "platform/win/messages.h"
#include "platform/win/styles.h"
#include "platform/win/system_metrics.h"
#include "platform/win/window.h"

namespace pw = platform::win;

namespace yorb::runtime {

namespace {

// Builds a modeless dialog with a progress bar and a cancel button from a template and runs it
// through a callback bound to the object. WM_INITDIALOG stores the window handle, which the layout
// code, progress() and destroy() then rely on. Cancelling sets m_interrupted and closes the
// window, and WM_DESTROY clears the handle, so a zero m_hwnd means that no box is up. m_maximum
// and m_cancel_visible are read only during initialisation, so changing them later does not affect
// a box already shown.
bool carried(int template_id) {
  for (const InterruptDlgModule& m : {kInterruptDlgYorb32, kInterruptDlgTabulo32, kInterruptDlg4070, kInterruptDlgR77140})
    if (m.template_id == template_id) return true;
  return false;
}

}  // namespace

const pw::DialogTemplate* interrupt_dialog_template(int template_id) {
  if (!carried(template_id)) return nullptr;
  // Built once, on the first accepted id, and shared afterwards; the id decides whether it is
  // returned, not what it contains.
  static const pw::DialogTemplate t = [] {
    pw::DialogTemplate d;
    d.caption = "処理中";
    d.style = pw::WS_POPUP | pw::WS_VISIBLE | pw::WS_CAPTION | pw::DS_MODALFRAME | pw::DS_SETFONT | pw::DS_3DLOOK |
              pw::DS_CENTER | pw::DS_CENTERMOUSE | pw::DS_CONTEXTHELP;
    d.cx = 216;
    d.cy = 40;
    d.font_face = "ＭＳ Ｐゴシック";
    d.font_points = 9;
    d.items = {
        {.class_name = pw::kStaticClass, .id = -1, .x = 2, .y = 2, .cx = 212, .cy = 8,
         .text = "中断する場合は、下記のキャンセルをマウスでクリックして下さい。", .style = pw::SS_CENTER},
        {.class_name = pw::kProgressClass, .id = kInterruptProgressId, .x = 2, .y = 12, .cx = 212, .cy = 10,
         .text = "Progress1", .style = pw::WS_BORDER},
        {.class_name = pw::kButtonClass, .id = kInterruptCancelId, .x = 83, .y = 24, .cx = 50, .cy = 14,
         .text = "ｷｬﾝｾﾙ", .style = pw::WS_TABSTOP | pw::BS_PUSHBUTTON},
    };
    return d;
  }();
  return &t;
}

POINT interrupt_dialog_position(const RECT& parent, int w, int h) {
  // With parent.right = 1000 and w = 300, x is 350 whatever parent.left holds; a box wider than
  // parent.right gets a negative x.
  return {(parent.right - w) / 2, (parent.bottom - h) / 2};
}

}  // namespace yorb::runtime

// m_text_buffer is declared before m_text in the class, so it already has its size when m_text
// takes its address. m_caller_text keeps only the pointer, so the caller's text must stay alive
// while it is used.
CInterruptDlgBox::CInterruptDlgBox(HWND parent, const char* caller_text,
                                   const yorb::runtime::InterruptDlgModule& module)
    : m_text_buffer(module.text_size, '\0'),
      m_text(m_text_buffer.data()),
      m_caller_text(caller_text),
      m_template_id(module.template_id),
      m_parent(parent) {}

// The window's callback holds this object's address, so the window must go first.
CInterruptDlgBox::~CInterruptDlgBox() { destroy(); }

bool CInterruptDlgBox::create(HWND parent) {
  if (m_hwnd) return false;
  if (parent) m_parent = parent;
  const pw::DialogTemplate* tmpl = yorb::runtime::interrupt_dialog_template(m_template_id);
  if (!tmpl) return false;
  HWND dlg = pw::create_dialog(*tmpl, m_parent,
                               [this](HWND d, UINT msg, WPARAM wp, LPARAM lp) { return dialog_proc(d, msg, wp, lp); });
  // The returned handle is not stored here, because dialog_proc takes it from WM_INITDIALOG, where
  // on_init_dialog already needs it.
  return dlg != 0;
}

void CInterruptDlgBox::destroy() {
  if (m_hwnd) pw::destroy_window(m_hwnd);
  // Clearing the handle makes a repeated call harmless, as when the destructor runs after Cancel.
  m_hwnd = 0;
}

HWND CInterruptDlgBox::progress() const {
  return m_hwnd ? pw::get_dlg_item(m_hwnd, yorb::runtime::kInterruptProgressId) : 0;
}

bool CInterruptDlgBox::on_init_dialog() {
  HWND parent = pw::get_parent(m_hwnd);
  RECT against{};
  // Without a parent the box is placed against the whole screen.
  if (!parent || !pw::get_window_rect(parent, &against)) pw::get_window_rect(pw::get_desktop_window(), &against);
  RECT own{};
  pw::get_window_rect(m_hwnd, &own);
  const int w = own.right - own.left, h = own.bottom - own.top;
  POINT at = yorb::runtime::interrupt_dialog_position(against, w, h);
  pw::move_window(m_hwnd, at.x, at.y, w, h, false);
  HWND bar = progress();
  pw::send_message(bar, pw::PBM_SETRANGE32, 0, static_cast<LPARAM>(m_maximum));
  pw::send_message(bar, pw::PBM_SETPOS, 0, 0);
  pw::send_message(bar, pw::PBM_SETSTEP, 1, 0);
  if (m_cancel_visible == 0)
    pw::show_window(pw::get_dlg_item(m_hwnd, yorb::runtime::kInterruptCancelId), pw::SW_HIDE);
  return true;
}

void CInterruptDlgBox::on_cancel() {
  m_interrupted = 1;
  destroy();
}

std::optional<LRESULT> CInterruptDlgBox::dialog_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case pw::WM_INITDIALOG:
      m_hwnd = dlg;
      return on_init_dialog() ? TRUE : FALSE;
    case pw::WM_COMMAND:
      // Only the low word is compared, since the high word of a WM_COMMAND parameter carries the
      // notification code.
      if (LOWORD(wp) == yorb::runtime::kInterruptCancelId || LOWORD(wp) == pw::IDCANCEL) {
        on_cancel();
        return 0;
      }
      return std::nullopt;
    case pw::WM_DESTROY:
      if (dlg == m_hwnd) m_hwnd = 0;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}
