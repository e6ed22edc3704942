/*
 * Hosts the function-key bar and links its controls to the form. Events enter through the handler
 * set in create: the command field's return goes on to the form's OnOLECReturn, and a guide's
 * click goes to OnOLECClick, which posts the guide's key to the field named by the form's
 * ActiveInputId. create has to run before layout, and events are dropped until attach has supplied
 * the form.
 */
#include "app/command_bar.h"

#include "app/form_templates.h"
#include "app/form_view.h"
#include "app/guide_buttons.h"
#include "common/dialogs/olec_wrappers.h"
#include "common/util/message_box.h"
#include "platform/com/containment.h"
#include "platform/win/dialog.h"
#include "platform/win/geometry.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "platform/win/system_metrics.h"
#include "platform/win/window.h"

namespace app4070 {

namespace win = platform::win;
namespace com = platform::com;

bool CCommandBar::create(HWND frame, int top, int width) {
  m_frame = frame;
  m_hwnd = win::create_dialog(command_bar_template(), frame,
                              [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> { return std::nullopt; });
  if (!m_hwnd) return false;
  win::set_window_long(m_hwnd, win::GWL_ID, 103);
  RECT r{};
  win::get_window_rect(m_hwnd, &r);
  // A border at the bottom: one pixel below the controls.
  win::move_window(m_hwnd, 0, top, width, (r.bottom - r.top) + 1, true);
  com::set_event_handler(m_hwnd, [this](HWND, int control_id, com::DISPID event, const std::vector<com::Variant>& args) {
    if (!m_form) return;
    // Event 1 is the field's OLECReturn and the guide's OLECClick.
    if (event != 1 || args.empty()) return;
    // The first argument carries the act flag and the second the text; the prompt is passed as the
    // window that takes the focus afterwards.
    if (control_id == kCommandFieldId && args.size() >= 2)
      m_form->OnOLECReturn(args[0].as_i2(), args[1].as_text().c_str(), win::get_dlg_item(m_hwnd, kPromptId));
    else if (control_id >= kFirstGuide && control_id <= kLastGuide)
      OnOLECClick(args[0].as_i2());  // the button's ID property
  });
  return true;
}

int CCommandBar::height() const {
  RECT r{};
  win::get_window_rect(m_hwnd, &r);
  return r.bottom - r.top;
}

void CCommandBar::layout() {
  RECT client{};
  win::get_client_rect(m_frame, &client);
  LONG right = client.right;
  // The low word is the average character width in pixels, and a horizontal dialog unit is a
  // quarter of it: a width of 8 gives 2 pixels.
  const LONG unit = (win::get_dialog_base_units() & 0xFFFF) / 4;
  // The result is relative to the bar's own client area, which is what move_window needs for the
  // bar's children.
  auto rect_in_frame = [&](HWND w) {
    RECT r{};
    win::get_window_rect(w, &r);
    POINT tl{r.left, r.top};
    win::screen_to_client(m_hwnd, &tl);
    return RECT{tl.x, tl.y, tl.x + (r.right - r.left), tl.y + (r.bottom - r.top)};
  };
  // Places the guides from right to left, with `right` as the edge still free. With a client width
  // of 1000, guides 32 wide and a unit of 2, button 7010 starts at 968 and 7009 at 934.
  for (int id = kLastGuide; id >= kFirstGuide; --id) {
    HWND b = win::get_dlg_item(m_hwnd, id);
    RECT r = rect_in_frame(b);
    LONG w = r.right - r.left;
    win::move_window(b, right - w, r.top, w, r.bottom - r.top, true);
    right = right - w - unit;
  }
  HWND field = win::get_dlg_item(m_hwnd, kCommandFieldId);
  RECT f = rect_in_frame(field);
  LONG fw = f.right - f.left;
  win::move_window(field, right - fw, f.top, fw, f.bottom - f.top, true);
  right -= fw;
  HWND prompt = win::get_dlg_item(m_hwnd, kPromptId);
  RECT p = rect_in_frame(prompt);
  win::move_window(prompt, 0, p.top, right, p.bottom - p.top, true);
}

void CCommandBar::OnOLECClick(int button_id) {
  uint16_t accepted = 0;
  HWND waiting = 0;
  if (m_form && m_form->ActiveInputId != 0) {
    // Ids below 6001 are looked up on the form, the others on the bar.
    HWND host = m_form->ActiveInputId < kCommandFieldId ? m_form->hwnd() : m_hwnd;
    waiting = win::get_dlg_item(host, m_form->ActiveInputId);
    // Read at the moment of the click; it stays 0 when no field waits, so every guide then beeps.
    if (waiting) accepted = static_cast<uint16_t>(yorb32::CYorbOLECInput::FromDlgItem(host, m_form->ActiveInputId).GetActFlag());
  }
  auto button = guide_button(button_id);
  if (!button) {
    OkMessageBox(m_hwnd, "CCommandbar", "OnOLECClick() Fault");
    return;
  }
  // A field whose flag is 576 (512 + 64) accepts 7001 and 7003 and answers the other guides with a
  // beep.
  if (!(accepted & button->bit) || !waiting) {
    win::message_beep(0);
    return;
  }
  // Posted, so this click handler returns before the field handles the key.
  win::post_message(waiting, win::WM_KEYDOWN, button->key, 0);
}

}  // namespace app4070
