/*
 * Hosts the form's label and field and keeps track of which field is being read. ActiveInputId
 * names that field, on the form or on the bar, and 0 means none. A return event from either
 * surface ends in OnOLECReturn, which stores the result in the work area and clears the id, while
 * OnSetFocus uses the id to give a waiting field its focus back. OnInitialUpdate resets the
 * controls of both surfaces, so both windows must exist before it runs.
 */
#include "app/form_view.h"

#include <cstring>

#include "app/form_templates.h"
#include "app/guide_buttons.h"
#include "app/main_frame.h"
#include "common/dialogs/olec_wrappers.h"
#include "app/text_copy.h"
#include "platform/com/containment.h"
#include "platform/win/dialog.h"
#include "platform/win/focus.h"
#include "platform/win/geometry.h"
#include "platform/win/messages.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"

namespace app4070 {

namespace win = platform::win;
namespace com = platform::com;
using namespace yorb32;

CForm::CForm(PCC* pcc) : lpPCC(pcc) { lpPCC->Print.PrinterName[0] = '\0'; }

CForm::~CForm() = default;

bool CForm::create(CMainFrame* frame, HWND parent, const RECT& place) {
  m_frame = frame;
  m_hwnd = win::create_dialog(form_template(), parent, [this](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == win::WM_SETFOCUS) OnSetFocus();
    return std::nullopt;
  });
  if (!m_hwnd) return false;
  win::move_window(m_hwnd, place.left, place.top, place.right - place.left, place.bottom - place.top, true);
  com::set_event_handler(m_hwnd, [this](HWND, int control_id, com::DISPID event, const std::vector<com::Variant>& args) {
    // Takes ids from 3001 up to 6000; the command field at 6001 reports through the bar's own
    // handler.
    if (event == 1 && control_id >= kFieldId && control_id < kCommandFieldId && args.size() >= 2)
      OnOLECReturn(args[0].as_i2(), args[1].as_text().c_str(), win::get_dlg_item(m_hwnd, kLabelId));
  });
  return true;
}

// Runs at start-up and again for the New and Open commands, so everything it sets must be fit for
// repeating.
void CForm::OnInitialUpdate() {
  const COLORREF* c = lpPCC->ColorTable;
  auto label = CYorbOLECItem::FromDlgItem(m_hwnd, kLabelId);
  auto field = CYorbOLECInput::FromDlgItem(m_hwnd, kFieldId);
  HWND bar = m_frame ? m_frame->command_bar().hwnd() : 0;
  auto prompt = CYorbOLECCmd::FromDlgItem(bar, kPromptId);
  auto command = CYorbOLECCmdIn::FromDlgItem(bar, kCommandFieldId);
  // Colours.
  label.SetForeColor(c[3]);
  field.SetForeColor(c[4]);
  prompt.SetForeColor(c[6]);
  command.SetForeColor(c[7]);
  // For these four controls the background entry is nine above the foreground one (3 and 12, 4 and
  // 13); the guides break that pattern with 9 and 17.
  label.SetBackColor(c[12]);
  field.SetBackColor(c[13]);
  prompt.SetBackColor(c[15]);
  command.SetBackColor(c[16]);
  for (int id = kFirstGuide; id <= kLastGuide; ++id) {
    auto guide = CYorbOLECAction::FromDlgItem(bar, id);
    guide.SetForeColor(c[9]);
    guide.SetBackColor(c[17]);
  }
  // Empty texts.
  if (win::is_window_visible(field.GetSafeHwnd())) field.SetText("");
  prompt.SetCaption("");
  command.SetText("");
  for (int id = kFirstGuide; id <= kLastGuide; ++id) CYorbOLECAction::FromDlgItem(bar, id).SetCaption("");
  // Every control's own id.
  label.SetID(kLabelId);
  field.SetID(kFieldId);
  prompt.SetID(kPromptId);
  command.SetID(kCommandFieldId);
  // A guide's click event carries this property, and CCommandBar::OnOLECClick looks the button up
  // by it.
  for (int id = kFirstGuide; id <= kLastGuide; ++id) CYorbOLECAction::FromDlgItem(bar, id).SetID(static_cast<int16_t>(id));
  if (m_frame) m_frame->SetMenuState(true);
  PageCount = 0;
  lpPCC->Print.PrintMode = 0;
  win::show_window(label.GetSafeHwnd(), win::SW_HIDE);
  win::show_window(field.GetSafeHwnd(), win::SW_HIDE);
  RECT client{}, strip{};
  win::get_client_rect(m_hwnd, &client);
  win::get_client_rect(prompt.GetSafeHwnd(), &strip);
  // The height leaves out a strip as tall as the prompt: a client height of 600 and a prompt of 30
  // give 570.
  m_scroll = SIZE{client.right, client.bottom - strip.bottom};
}

void CForm::OnOLECReturn(int16_t act_flag, const char* text, HWND neutral) {
  // The cast keeps the bit pattern, so a flag with its top bit set does not stay negative.
  lpPCC->ReturnActFlag = static_cast<uint16_t>(act_flag);
  copy_text(lpPCC->WorkBuf, text ? text : "");
  // Cleared before the focus moves: an OnSetFocus set off by the move then finds no waiting field
  // and does not pull the focus back.
  ActiveInputId = 0;
  if (neutral) win::set_focus(neutral);
}

void CForm::OnSetFocus() {
  if (ActiveInputId == 0) return;
  HWND host = m_hwnd, neutral = win::get_dlg_item(m_hwnd, kLabelId);
  if (ActiveInputId >= kCommandFieldId && m_frame) {
    host = m_frame->command_bar().hwnd();
    neutral = win::get_dlg_item(host, kPromptId);
  }
  // The detour over the neutral control makes the next call a real change of focus, even if the
  // field already had it.
  win::set_focus(neutral);
  win::set_focus(win::get_dlg_item(host, ActiveInputId));
}

}  // namespace app4070
