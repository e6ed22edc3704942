// CMainFrame: the main window of 4070. It holds the menu bar, the command
// bar and the form view, keeps its place and size, refuses every way of
// closing it but its own exit command, answers the keep-alive timer and on
// exit hands control back to the window that started it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/command_bar.h"
#include "app/form_view.h"
#include "app/menu_bar.h"
#include "platform/win/types.h"
#include "shared/work_area.h"

namespace app4070 {

inline constexpr uintptr_t kApplication = 177;
inline constexpr uint32_t kProgramNo = 4070;
// String resource 128: the frame's title.
inline constexpr const char* kTitle = "グリモ32 4070";
inline constexpr const char* kProductCaption = "グリモ32";

class CMainFrame {
 public:
  explicit CMainFrame(PCC* pcc);
  ~CMainFrame();
  CMainFrame(const CMainFrame&) = delete;
  CMainFrame& operator=(const CMainFrame&) = delete;

  // PreCreateWindow, the window, OnCreate and the form view with its first
  // update; false when any of it failed (the window is gone then).
  bool Create();
  HWND hwnd() const { return m_hwnd; }
  CForm& form() { return *m_form; }
  CCommandBar& command_bar() { return m_bar; }
  MenuBar& menu() { return m_menu; }

  // Enables (or greys) the first menu-bar item and 終了 (204), and redraws
  // the menu bar.
  void SetMenuState(bool enable);
  // The system-menu commands greyed after creation.
  const std::vector<UINT>& greyed_system_commands() const { return m_greyed; }
  // True once the exit command destroyed the window.
  bool ended() const { return m_ended; }

  LRESULT proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

 private:
  int OnCreate();
  void OnCommand(UINT id);
  bool OnSysCommand(UINT command);
  void OnTimer(UINT_PTR id);
  void ExitCommand();
  void HelpCommand();
  void PrintingCommand(UINT id);

  PCC* lpPCC;
  HWND m_hwnd = 0;
  MenuBar m_menu;
  CCommandBar m_bar;
  std::unique_ptr<CForm> m_form;
  std::vector<UINT> m_greyed;
  bool m_ended = false;
  bool m_printing = false;  // a printing command runs
};

}  // namespace app4070
