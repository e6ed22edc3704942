// What the input method tests share: the server, uim-xim with the anthy
// conversion engine (so that text can be in conversion when it ends), its
// settings and learned words in a home of its own, removed afterwards;
// and a test window that has the keyboard.
#pragma once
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
