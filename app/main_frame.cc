#include "app/main_frame.h"

#include <cstdio>
#include <cstring>

#include "app/command_ids.h"
#include "app/frame_commands.h"
#include "app/frame_size.h"
#include "app/print_commands.h"
#include "app/text_copy.h"
#include "common/util/file/file_erase.h"
#include "common/util/message_box.h"
#include "platform/win/focus.h"
#include "platform/win/geometry.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "platform/win/properties.h"
#include "platform/win/styles.h"
#include "platform/win/system_metrics.h"
#include "platform/win/timer.h"
#include "platform/win/message_queue.h"
#include "platform/win/geometry.h"
#include "platform/win/window.h"
#include "product/setup/setup_exports.h"
#include "product/tables/dispatch/dbms_export.h"
#include "shared/record_codes.h"

namespace app4070 {

namespace win = platform::win;

namespace {

constexpr const char* kProps[] = {"ProcessId", "Application", "Module", "ProcessSelect"};

bool remove_window_prop(HWND wnd, const char* name) {
  for (const auto& [key, value] : win::enum_props(wnd)) {
    if (key != name) continue;
    win::remove_prop(wnd, name);
    return true;
  }
  return false;
}

const UINT kRefused[] = {win::SC_SIZE, win::SC_MOVE, win::SC_MAXIMIZE, win::SC_CLOSE, win::SC_TASKLIST};

}  // namespace

CMainFrame::CMainFrame(PCC* pcc) : lpPCC(pcc) {}

CMainFrame::~CMainFrame() {
  if (m_hwnd && win::is_window(m_hwnd)) win::destroy_window(m_hwnd);
}

bool CMainFrame::Create() {
  // PreCreateWindow: the size rule, at the top left corner. Loading the
  // frame drops the style that puts the document's name in the caption.
  RECT desktop{};
  win::get_window_rect(win::get_desktop_window(), &desktop);
  RECT place = frame_rect(desktop);
  DWORD style = win::WS_OVERLAPPEDWINDOW;
  m_hwnd = win::create_window({.class_name = "R77140_4070Frame",
                               .text = kTitle,
                               .style = style,
                               .proc = [this](HWND h, UINT msg, WPARAM wp, LPARAM lp) { return proc(h, msg, wp, lp); },
                               .x = place.left,
                               .y = place.top,
                               .cx = place.right - place.left,
                               .cy = place.bottom - place.top});
  if (!m_hwnd) return false;
  if (OnCreate() != 0) {
    win::destroy_window(m_hwnd);
    m_hwnd = 0;
    return false;
  }
  m_form->OnInitialUpdate();
  win::show_window(m_hwnd, win::SW_SHOW);
  win::update_window(m_hwnd);
  return true;
}

int CMainFrame::OnCreate() {
  // 1. The first popup (処理選択) goes; the menu bar is redrawn.
  m_menu.remove_at(0);
  RECT client{};
  win::get_client_rect(m_hwnd, &client);
  if (!m_menu.create(m_hwnd, client.right)) return -1;
  m_menu.redraw();
  // 2. The view.
  m_form = std::make_unique<CForm>(lpPCC);
  // 3. The window properties other programs find the window by.
  const uint32_t module = static_cast<uint32_t>(kApplication * 10000 + kProgramNo);
  win::set_prop(m_hwnd, kProps[0], static_cast<uintptr_t>(::getpid()));
  win::set_prop(m_hwnd, kProps[1], kApplication);
  win::set_prop(m_hwnd, kProps[2], module);
  win::set_prop(m_hwnd, kProps[3], lpPCC->ProcessSelect);
  // 4-5. The program's own section of R77140.INI, then the set-up.
  lpPCC->ProgramNo = kProgramNo;
  std::snprintf(lpPCC->ProgramNoText, sizeof lpPCC->ProgramNoText, "%04u",
                static_cast<unsigned>(lpPCC->ProgramNo % 10000u));  // four digits fill the field
  R771DataCreate(lpPCC, m_hwnd);
  // 6-10.
  copy_text(lpPCC->MsgCaption, "R7714070");
  copy_text(lpPCC->HelpPath, std::string_view(lpPCC->HelpPath));  // the application's help file (set-up's path)
  copy_text(lpPCC->ProductCode, "R77140");
  lpPCC->TimerId = static_cast<uint32_t>(win::get_prop(m_hwnd, "ProcessSelect") + win::get_prop(m_hwnd, "Module"));
  copy_text(lpPCC->Title, kTitle);
  // 11. Close, move, size, maximize and the task list are greyed.
  m_greyed.assign(std::begin(kRefused), std::end(kRefused));
  // 12-13. The command bar docked at the top, under the menu bar; the form
  // fills the rest.
  if (!m_bar.create(m_hwnd, m_menu.height(), client.right)) return -1;
  m_bar.attach(m_form.get());
  m_bar.layout();
  int top = m_menu.height() + m_bar.height();
  if (!m_form->create(this, m_hwnd, RECT{0, top, client.right, client.bottom})) return -1;
  return 0;
}

void CMainFrame::SetMenuState(bool enable) {
  m_menu.enable_item(0, enable);
  m_menu.enable_command(ID_EXIT_MENU, enable);
  m_menu.redraw();
}

LRESULT CMainFrame::proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case win::WM_COMMAND:
      OnCommand(static_cast<UINT>(wp & 0xFFFF));
      return 0;
    case win::WM_SYSCOMMAND:
      if (OnSysCommand(static_cast<UINT>(wp))) return 0;
      break;
    case win::WM_WINDOWPOSCHANGING: {
      auto* pos = reinterpret_cast<win::WINDOWPOS*>(lp);
      if (pos && !(pos->flags & win::SWP_FRAMECHANGED)) pos->flags |= win::SWP_NOMOVE | win::SWP_NOSIZE;
      break;
    }
    case win::WM_CLOSE:
      OkMessageBox(h, kProductCaption, "終了処理をして下さい。");
      return 0;
    case win::WM_QUERYENDSESSION:
      // The desktop's log-out or shutdown is not held up: the session may
      // end (the program is ended with it, as any other).
      return TRUE;
    case win::WM_TIMER:
      OnTimer(static_cast<UINT_PTR>(wp));
      break;
    case win::WM_SETFOCUS:
      if (m_form) m_form->OnSetFocus();
      break;
    default:
      break;
  }
  return win::def_window_proc(h, msg, wp, lp);
}

bool CMainFrame::OnSysCommand(UINT command) {
  for (UINT refused : kRefused) {
    if (command != refused) continue;
    OkMessageBox(m_hwnd, kProductCaption, "このシステム･メニュー(ボタン)は使用出来ません。");
    return true;
  }
  return false;
}

void CMainFrame::OnTimer(UINT_PTR id) {
  if (id != lpPCC->TimerId || lpPCC->TimerId == 0) return;
  win::kill_timer(m_hwnd, lpPCC->TimerId);
  DBMS(lpPCC, m_hwnd, lpPCC->lpDbms1, rec::B_STAT, 1, 1, 0);
  win::set_timer(m_hwnd, lpPCC->TimerId, lpPCC->KeepAliveInterval);
}

void CMainFrame::OnCommand(UINT id) {
  switch (id) {
    case ID_EXIT_MENU:
      if (m_menu.command_enabled(ID_EXIT_MENU)) win::post_message(m_hwnd, win::WM_COMMAND, ID_APP_EXIT, 0);
      break;
    case ID_APP_EXIT:
      ExitCommand();
      break;
    case ID_CALENDAR:
      calendar_command(m_hwnd, lpPCC);
      break;
    case ID_HELP:
    case ID_CONTEXT_HELP:
      help_command(m_hwnd, lpPCC);
      break;
    case ID_PRINTER_SETUP:
    case ID_HARDCOPY:
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_PREVIEW:
      PrintingCommand(id);
      break;
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
      // The document holds nothing: nothing is read; the form starts afresh.
      m_form->OnInitialUpdate();
      break;
    case ID_APP_ABOUT:
      about_command(m_hwnd);
      break;
    default:  // save (nothing to store), edit and pane keys: nothing handles them
      break;
  }
}

// The printing commands share the print context and its printer device
// context, and a job may wait on its printer with the message loop
// running: one at a time, a second one is refused with a beep.
void CMainFrame::PrintingCommand(UINT id) {
  if (m_printing) {
    win::message_beep(0);
    return;
  }
  m_printing = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{m_printing};
  switch (id) {
    case ID_PRINTER_SETUP:
      printer_setup_command(m_hwnd, lpPCC);
      break;
    case ID_HARDCOPY:
      hard_copy_command(m_hwnd, lpPCC);
      break;
    case ID_FILE_PRINT:
      print_command(*this, m_form->hwnd(), *m_form, lpPCC);
      break;
    case ID_FILE_PRINT_PREVIEW:
      preview_command(m_form->hwnd(), *m_form, lpPCC);
      break;
  }
}

void CMainFrame::ExitCommand() {
  if (lpPCC->TimerId != 0) win::kill_timer(m_hwnd, lpPCC->TimerId);
  win::set_capture(m_hwnd);
  lpPCC->SavedCursor = win::set_cursor(lpPCC->WaitCursor);
  const uint8_t* base_inf = reinterpret_cast<const uint8_t*>(&lpPCC->RecordArea1.File01.Before);
  if (base_inf[0] != 0) {
    // A property whose value is 0 (ProcessSelect 0) is removed as well: only
    // a property that is not there is a fault.
    for (const char* name : kProps)
      if (!remove_window_prop(m_hwnd, name)) OkMessageBox(m_hwnd, lpPCC->MsgCaption, "RemoveProp Fault");
    // The program number from the caption ("R7714070": its fifth character on).
    const char* number = std::strlen(lpPCC->MsgCaption) > 4 ? lpPCC->MsgCaption + 4 : "";
    std::snprintf(lpPCC->WorkBuf, sizeof lpPCC->WorkBuf, "PM%s%02u.*", number, static_cast<unsigned>(lpPCC->ProcessSelect));
    WildFileErase(m_hwnd, lpPCC->MsgCaption, lpPCC->DataDir, lpPCC->WorkBuf, 1);
  }
  if (HWND caller = lpPCC->CallerWnd) {
    if (win::get_window_long(caller, win::GWL_STYLE) & win::WS_MINIMIZE) win::show_window(caller, win::SW_RESTORE);
    win::set_active_window(caller);
    win::set_foreground_window(caller);
    win::set_focus(caller);
    if (lpPCC->ReturnMsg != 1 && lpPCC->ReturnWParam != 1)
      win::post_message(caller, lpPCC->ReturnMsg, lpPCC->ReturnWParam, 0);
  }
  win::set_cursor(lpPCC->SavedCursor);
  win::release_capture();
  HWND h = m_hwnd;
  m_ended = true;
  win::destroy_window(h);
  m_hwnd = 0;
  win::post_quit_message(0);
}

}  // namespace app4070
