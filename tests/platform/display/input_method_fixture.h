// What the input method tests share: the server, uim-xim with the anthy
// conversion engine (so that text can be in conversion when it ends), its
// settings and learned words in a home of its own, removed afterwards;
// and a test window that has the keyboard.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/display/x11_display.h"
#include "platform/win/focus.h"
#include "tests/support/display_pump.h"
#include "tests/support/saved_env.h"
#include "tests/support/x_windows.h"
#include "tests/support/xvfb.h"

namespace testsupport {

class UimHome {
 public:
  UimHome() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "yorb-uim.XXXXXX").string();
    if (::mkdtemp(tmpl.data())) m_path = tmpl;
  }
  ~UimHome() {
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
  }
  UimHome(const UimHome&) = delete;
  UimHome& operator=(const UimHome&) = delete;
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

// Started and serving (its selection owned), else null.
inline std::unique_ptr<XClient> start_uim_server(const std::string& display, XWindows& screen, const UimHome& home) {
  auto im = std::make_unique<XClient>(display, std::vector<std::string>{"uim-xim", "--engine=anthy-utf8"},
                                      std::vector<std::string>{"LC_ALL=ja_JP.UTF-8", "HOME=" + home.path()});
  bool up = im->started() &&
            wait_until([&] { return screen.selection_owner("@server=uim") != 0; }, kDisplayLimitMs);
  return up ? std::move(im) : nullptr;
}

// This process on the display, served by that server, in its locale.
inline void use_uim_server(SavedEnv& env, const std::string& display) {
  env.set("DISPLAY", display);
  env.set("XMODIFIERS", "@im=uim");
  env.set("LC_ALL", "ja_JP.UTF-8");
}

// An Xvfb of the test's own, served by a uim-xim started on it, and this
// process set to use both until it goes. start() is called through
// ASSERT_NO_FATAL_FAILURE: it fails the test where a piece did not come up.
class UimDisplay {
 public:
  UimDisplay() : m_server("640x480x24") {}
  void start() {
    ASSERT_FALSE(m_server.display().empty()) << "Xvfb did not start";
    m_screen = std::make_unique<XWindows>(m_server.display());
    ASSERT_TRUE(m_screen->connected());
    ASSERT_FALSE(m_home.path().empty());
    m_im = start_server();
    ASSERT_TRUE(m_im) << "uim-xim did not start";
    use_uim_server(m_env, m_server.display());
  }
  const std::string& display() const { return m_server.display(); }
  XWindows& screen() { return *m_screen; }
  // The serving server; a test that ends it puts the next one here.
  std::unique_ptr<XClient>& im() { return m_im; }
  // Another server, on the same display and home.
  std::unique_ptr<XClient> start_server() { return start_uim_server(display(), *m_screen, m_home); }
  // Removes the home and ends the display at once, for a test whose thread
  // is held for good and cannot end them in order.
  void abandon() {
    std::error_code ec;
    std::filesystem::remove_all(m_home.path(), ec);
    m_server.kill();
  }

 private:
  // Declared in the order they come up: they go in reverse, the
  // environment first and Xvfb last.
  Xvfb m_server;
  std::unique_ptr<XWindows> m_screen;
  UimHome m_home;
  std::unique_ptr<XClient> m_im;
  SavedEnv m_env;
};

// Shows the window and gives it the keyboard; its X window, 0 when it
// never got there.
inline uint32_t focused_window(HWND top, XWindows& screen) {
  platform::win::set_focus(top);
  // Its X window comes with the first pumping.
  auto xid_of = [&] { return static_cast<uint32_t>(platform::display::x_window_of(top)); };
  if (!pump_for([&] { return xid_of() && screen.viewable(xid_of()); })) return 0;
  const uint32_t xid = xid_of();
  screen.give_focus(xid);
  return pump_for([&] { return screen.focus() == xid; }) ? xid : 0;
}

}  // namespace testsupport
