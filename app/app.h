// CApp: the work area, start-up, the program's own message loop (the only
// one that translates the frame's accelerators) and the exit step.
#pragma once
#include <memory>

#include "app/main_frame.h"
#include "shared/work_area.h"

namespace app4070 {

class CApp {
 public:
  CApp();
  ~CApp();
  CApp(const CApp&) = delete;
  CApp& operator=(const CApp&) = delete;

  // False when the program cannot run here (the reason was shown) or the
  // frame could not be made.
  bool InitInstance();
  // Runs until the frame is gone; the exit code.
  int Run();
  // R771DataDelete, the DCs of the print context, the work area.
  void ExitInstance();

  // Takes, translates (accelerators first) and dispatches one message;
  // false on WM_QUIT.
  bool PumpMessage();

  PCC* lpPCC = nullptr;
  CMainFrame* frame() { return m_frame.get(); }

 private:
  std::unique_ptr<CMainFrame> m_frame;
  bool m_exited = false;
};

// The program's entry: start-up, loop, exit.
int run_4070();

}  // namespace app4070
