// The progress box, cursor and capture of a table conversion.
#include "product/search/conversion_screen.h"

#include <cstdio>

#include "common/util/runtime/message_pump.h"
#include "platform/win/focus.h"
#include "platform/win/messages.h"
#include "platform/win/system_metrics.h"
#include "platform/win/window.h"
#include "product/pickers/code_lists.h"

namespace pw = platform::win;

namespace search {

std::string data_file_text(unsigned file_no) {
  // Kind 62 of the product's code lists always converts.
  return pickers::product_code_text(62, 0, static_cast<int>(file_no)).value_or("");
}

ConversionScreen::ConversionScreen(PCC& pcc, HWND owner) : m_pcc(pcc), m_owner(owner), m_box(owner, pcc.MsgCaption, yorb::runtime::kInterruptDlgR77140) {
  if (owner) pw::set_capture(owner);
  pcc.SavedCursor = pw::set_cursor(pcc.WaitCursor);
}

ConversionScreen::~ConversionScreen() {
  // Cancel has closed the box already.
  if (!interrupted()) m_box.destroy();
  pw::set_cursor(m_pcc.SavedCursor);
  if (m_owner) pw::release_capture();
}

void ConversionScreen::show(unsigned file_no, DWORD range, bool cancel) {
  m_box.m_maximum = range;
  m_box.m_cancel_visible = cancel ? 1 : 0;
  std::snprintf(m_pcc.MsgBuf, sizeof m_pcc.MsgBuf, "%s", data_file_text(file_no).c_str());
  if (m_box.create(m_owner)) pw::set_window_text(m_box.hwnd(), m_pcc.MsgBuf);
}

bool ConversionScreen::pump() {
  MessageQueue(m_owner);
  return interrupted();
}

void ConversionScreen::step() {
  if (HWND bar = m_box.progress()) pw::send_message(bar, pw::PBM_STEPIT, 0, 0);
}

}  // namespace search
