// An Xvfb server of the test's own made this process's display (DISPLAY),
// and the test's own look at it: what each display test starts with.
#pragma once
#include <stdlib.h>

#include <memory>
#include <string>

#include "tests/support/x_windows.h"
#include "tests/support/xvfb.h"

namespace testsupport {

class OwnDisplay {
 public:
  explicit OwnDisplay(const std::string& screen) : m_server(screen) {
    if (m_server.display().empty()) return;
    ::setenv("DISPLAY", m_server.display().c_str(), 1);
    m_screen = std::make_unique<XWindows>(m_server.display());
  }
  // Started, and looked at over a connection of the test's own.
  bool ready() const { return m_screen && m_screen->connected(); }
  const std::string& name() const { return m_server.display(); }
  XWindows& screen() { return *m_screen; }

 private:
  Xvfb m_server;
  std::unique_ptr<XWindows> m_screen;
};

}  // namespace testsupport
