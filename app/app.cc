/*
 * Takes the program from its start-up checks through the message loop to its release. run_4070
 * makes a CApp, whose constructor allocates the work area that the frame then shares by pointer.
 * InitInstance must succeed before Run pumps messages, and ExitInstance tears down in reverse, the
 * frame before the work area. PumpMessage offers a key to the accelerator table, then to the
 * menu's letters, and dispatches it normally when neither takes it.
 */
#include "app/app.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "app/accelerators.h"
#include "app/form_templates.h"
#include "platform/codepage/utf8.h"
#include "platform/com/containment.h"
#include "platform/com/guid.h"
#include "platform/com/server.h"
#include "platform/gdi/gdi.h"
#include "platform/win/focus.h"
#include "platform/win/message_box.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/system_metrics.h"
#include "platform/win/window.h"
#include "product/setup/setup_exports.h"

namespace app4070 {

namespace win = platform::win;
namespace g = platform::gdi;

CApp::CApp() {
  // Zero-filled: the members no module writes read as zero or empty.
  lpPCC = static_cast<PCC*>(std::calloc(1, sizeof(PCC)));
  if (!lpPCC) throw std::bad_alloc();
}

// Does nothing after the explicit call in run_4070, because m_exited is already set.
CApp::~CApp() { ExitInstance(); }

namespace {

// Why the program cannot start, in a box and on the standard error (a
// run without a desktop, or a box nobody saw, still leaves the reason).
void refuse_start(const char* text) {
  // The standard error gets the text as UTF-8, while the box takes it as it stands.
  std::fprintf(stderr, "4070: %s\n", platform::codepage::to_utf8(text).c_str());
  std::fflush(stderr);
  win::message_beep(0);
  win::message_box(win::get_active_window(), text, kProductCaption, win::MB_OK | win::MB_ICONERROR);
}

// The form and the command bar are made of the control module's controls:
// without it registered the frame cannot be built.
bool form_controls_registered() {
  for (const auto* tmpl : {&form_template(), &command_bar_template()})
    for (const auto& item : tmpl->items) {
      // A class name that starts with '{' is a CLSID; an ordinary window class needs no
      // registration check.
      if (item.class_name.empty() || item.class_name[0] != '{') continue;
      auto clsid = platform::com::parse_guid(item.class_name);
      platform::com::ClassFactory* factory = nullptr;
      if (!clsid || platform::com::get_class_object(*clsid, &factory) != platform::com::S_OK || !factory)
        return false;
    }
  return true;
}

}  // namespace

bool CApp::InitInstance() {
  // Comes before the frame is built, since the form and the bar host COM controls.
  platform::com::enable_control_containment();
  if (!ControlGet(lpPCC, 0)) {
    refuse_start("このソフトでは、稼働出来ません。\nインストールを行なって下さい。");
    return false;
  }
  if (!form_controls_registered()) {
    refuse_start("「グリモ32」を開けません。\n入力コントロール YORBOLEC が登録されていません。\n"
                 "インストールを行なって下さい。");
    return false;
  }
  m_frame = std::make_unique<CMainFrame>(lpPCC);
  if (!m_frame->Create()) return false;
  win::set_capture(m_frame->hwnd());
  // set_cursor gives back the previous cursor, so this pair ends with the cursor as it was and its
  // handle kept in SavedCursor.
  lpPCC->SavedCursor = win::set_cursor(lpPCC->WaitCursor);
  win::set_cursor(lpPCC->SavedCursor);
  win::release_capture();
  return true;
}

bool CApp::PumpMessage() {
  win::MSG msg;
  if (!win::get_message(&msg)) return false;
  HWND frame = m_frame ? m_frame->hwnd() : 0;
  // Messages for another top-level window, such as a dialog box, skip both shortcut steps and keep
  // their keys.
  bool ours = frame && msg.hwnd && win::get_top_level(msg.hwnd) == frame;
  if (ours) {
    if (UINT command = accelerator_command(msg)) {
      // Sent, not posted, so the command has finished before the next message is taken; returning
      // here also keeps the key from being translated into a character.
      win::send_message(frame, win::WM_COMMAND, command, 0);
      return true;
    }
    // Alt and a menu item's letter.
    if (msg.message == win::WM_SYSKEYDOWN && msg.wParam >= 'A' && msg.wParam <= 'Z') {
      if (UINT command = m_frame->menu().mnemonic_command(static_cast<char>(msg.wParam))) {
        win::send_message(frame, win::WM_COMMAND, command, 0);
        return true;
      }
    }
  }
  win::translate_message(msg);
  win::dispatch_message(msg);
  return true;
}

int CApp::Run() {
  // Either the frame's own end flag or WM_QUIT stops the loop.
  while (m_frame && !m_frame->ended()) {
    if (!PumpMessage()) break;
  }
  return 0;
}

void CApp::ExitInstance() {
  if (m_exited || !lpPCC) return;
  m_exited = true;
  // The frame goes first because it holds lpPCC and may still use it while its window is
  // destroyed; the work area is freed last, after its DCs.
  m_frame.reset();
  R771DataDelete(lpPCC);
  if (lpPCC->Print.cDC2.hDC) g::delete_dc(lpPCC->Print.cDC2.hDC);
  if (lpPCC->Print.cDC1.hDC) g::delete_dc(lpPCC->Print.cDC1.hDC);
  std::free(lpPCC);
  lpPCC = nullptr;
}

int run_4070() {
  CApp app;
  // Stays 1 when start-up fails; a completed run returns 0.
  int code = 1;
  if (app.InitInstance()) code = app.Run();
  app.ExitInstance();
  return code;
}

}  // namespace app4070
