// The progress box, cursor and capture of a table conversion.
#include "product/search/conversion_screen.h"


#include "common/util/runtime/message_pump.h"
#include "platform/win/focus.h"
#include "platform/win/messages.h"
#include "platform/win/system_metrics.h"
#include "platform/win/window.h"
#include "product/pickers/code_lists.h"
#include "product/pickers/sel_set.h"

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
  // The title is the file's entry in the data-file list (the picker's mode 2).
  BYTE code = static_cast<BYTE>(file_no);
  SelSet(&m_pcc, m_owner, 2, 0, 62, 1, &code, m_pcc.MsgBuf);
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
