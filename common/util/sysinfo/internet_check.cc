// InternetCheck: the machine's real connection state on the network probe.
#include "common/util/sysinfo/internet_check.h"

#include "common/util/sysinfo/net_probe.h"

namespace yorb::sysinfo {

// Decides whether the internet is reachable: a default route is enough, otherwise the host cut out
// of the caller's text must resolve through the probe.
std::string host_of(const std::string& text) {
  std::string rest = text;
  if (auto scheme = rest.find("://"); scheme != std::string::npos) rest = rest.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (auto at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
  if (!rest.empty() && rest.front() == '[') return {};  // IPv6 literals are no IPv4 host
  rest = rest.substr(0, rest.find(':'));
  if (rest.find_first_of(" \t\r\n") != std::string::npos) return {};
  return rest;
}

}  // namespace yorb::sysinfo

YORB_EXPORT BOOL InternetCheck(HWND, const char* text) {
  auto& probe = yorb::sysinfo::net_probe();
  if (probe.default_route_up()) return TRUE;
  const std::string host = yorb::sysinfo::host_of(text ? text : "");
  // An empty host, from null text or a rejected form, gives FALSE without a look-up.
  return !host.empty() && probe.by_name(host) ? TRUE : FALSE;
}
