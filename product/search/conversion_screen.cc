// The progress box, cursor and capture of a table conversion.
#include "product/search/conversion_screen.h"

#include <cstdio>

#include "common/util/runtime/message_pump.h"
#include "platform/win/focus.h"
#include "platform/win/messages.h"
#include "platform/win/system_metrics.h"
#include "platform/win/window.h"

namespace pw = platform::win;

namespace search {

std::string data_file_text(unsigned file_no) {
  struct Entry {
    const char* label;
    unsigned size;
  };
  static const Entry kFiles[] = {
      {"基本", 1884},     {"会員", 11308}, {"車輌Ｍ", 51}, {"優良Ｍ", 51}, {"互換", 384},
      {"取扱優良Ｍ", 6}, {"ログ", 148},    {"検索結果", 338}, {"検索ログ", 37}, {"ＯＥＭ", 94},
      {"", 400},         {"", 108},       {"", 12},     {"", 12},     {"", 12},
      {"", 12},          {"", 12},        {"", 12},     {"", 12},     {"", 12},
  };
  if (file_no == 0) return std::string(16, ' ');
  if (file_no > std::size(kFiles)) return "     異  常     ";
  const Entry& e = kFiles[file_no - 1];
  std::string text(e.label);
  text.resize(10, ' ');
  char size[16];
  std::snprintf(size, sizeof size, "(%4u)", e.size);
  return text + size;
}

ConversionScreen::ConversionScreen(PCC& pcc, HWND owner) : m_pcc(pcc), m_owner(owner), m_box(owner, pcc.MsgCaption) {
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
