// WIN.INI and its printer declarations.
#include "platform/profile/win_ini.h"

#include "platform/codepage/sjis.h"
#include "platform/fs/paths.h"
#include "platform/profile/profile.h"
#include "platform/settings/settings.h"

namespace platform::profile {

// The setting goes through profile_path(), so a bare file name in it also lies in the platform's
// folder.
std::optional<std::filesystem::path> win_ini_path() {
  std::string s = settings::get_or_empty("WinIniPath");
  if (s.empty()) return profile_path("WIN.INI");
  return profile_path(s);
}

// Returns at least one part, even for an empty line, so callers may read element 0 without a
// check. "a,,b" gives "a", "" and "b".
std::vector<std::string> split_device_line(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t comma = codepage::find_char(line, ',', start);
    std::string part = line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    while (!part.empty() && part.front() == ' ') part.erase(part.begin());
    while (!part.empty() && part.back() == ' ') part.pop_back();
    out.push_back(std::move(part));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

std::string default_printer_device() {
  auto path = win_ini_path();
  return path ? Profile(*path).get_or("windows", "device", "") : std::string();
}

std::vector<PrinterDeclaration> declared_printers() {
  std::vector<PrinterDeclaration> out;
  auto path = win_ini_path();
  if (!path) return out;
  Profile p(*path);
  for (const auto& name : p.keys("devices")) {
    auto parts = split_device_line(p.get_or("devices", name, ""));
    out.push_back({name, parts[0], parts.size() > 1 ? parts[1] : std::string()});
  }
  return out;
}

// The [devices] value is already "driver,port", so putting the name in front makes the device
// line: "P1" with "drv,LPT1:" becomes "P1,drv,LPT1:".
bool set_default_printer(const std::string& name) {
  auto path = win_ini_path();
  if (!path) return false;
  Profile p(*path);
  auto decl = p.get("devices", name);
  if (!decl) return false;
  return p.write("windows", "device", name + "," + *decl);
}

bool declare_printer(const PrinterDeclaration& printer) {
  auto path = win_ini_path();
  if (!path) return false;
  Profile p(*path);
  // These are two separate rewrites of the file. The second runs only if the first succeeded, and
  // a failure there leaves the [devices] entry in place.
  return p.write("devices", printer.name, printer.driver + "," + printer.port) &&
         p.write("PrinterPorts", printer.name, printer.driver + "," + printer.port + ",15,45");
}

bool remove_printer(const std::string& name) {
  auto path = win_ini_path();
  if (!path) return false;
  Profile p(*path);
  auto device = split_device_line(p.get_or("windows", "device", ""));
  // The default goes first: if a later step fails, the device line does not name a printer already
  // taken out of [devices].
  if (codepage::equal_ignore_case(device[0], name) && !p.remove_key("windows", "device")) return false;
  return p.remove_key("devices", name) && p.remove_key("PrinterPorts", name);
}

}  // namespace platform::profile
