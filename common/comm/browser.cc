// Browser: a web address handed to the desktop's opener.
#include <string>
#include <vector>

#include "common/comm/http.h"
#include "common/util/text/trim_cut.h"
#include "platform/net/url_parts.h"
#include "platform/proc/spawn.h"
#include "platform/settings/settings.h"
#include "platform/win/focus.h"
#include "platform/win/system_metrics.h"

namespace pw = platform::win;

namespace {

constexpr size_t kUrlRoom = 1028;

// Only web addresses with a host and without control bytes open: any
// other text could make the opener run or open something else.
bool web_address(const std::string& url) {
  platform::net::UrlParts parts;
  if (!platform::net::split_url(url, &parts) || parts.host.empty()) return false;
  if (parts.service != platform::net::Service::http && parts.service != platform::net::Service::https) return false;
  for (unsigned char c : url)
    if (c < 0x21 || c == 0x7F) return false;
  return true;
}

}  // namespace

YORB_EXPORT void Browser(HWND owner, const char* caption, const char* url, const char* parameters) {
  try {
    HCURSOR wait = pw::load_standard_cursor(pw::IDC_WAIT);
    std::string text = url ? url : "";
    std::vector<char> cleaned(text.size() + 1, 0);
    BlankCut(owner, caption, text.c_str(), cleaned.data(), 3);
    std::string address = cleaned.data();
    if (address.empty() || address.size() >= kUrlRoom || !web_address(address)) return;
    if (owner) pw::set_capture(owner);
    HCURSOR previous = pw::set_cursor(wait);
    std::string opener = platform::settings::get_or_empty("DesktopOpener");
    if (opener.empty()) opener = "xdg-open";
    // One argument, no shell: nothing in the address is read as a command.
    platform::proc::Process::start({opener, address});
    pw::set_cursor(previous);
    pw::release_capture();
  } catch (...) {
  }
}
