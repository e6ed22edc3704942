// Printer look-up in the profile's declarations.
#include "platform/print/printers.h"

#include "platform/codepage/sjis.h"

namespace platform::print {

// The first declaration that matches wins, and the result carries its declared spelling of the
// name, not the caller's.
std::optional<PrinterInfo> open_printer(const std::string& name) {
  if (name.empty()) return std::nullopt;
  for (const auto& p : profile::declared_printers()) {
    if (codepage::equal_ignore_case(p.name, name))
      return PrinterInfo{p.name, p.driver, p.port, default_dev_mode(p.name)};
  }
  return std::nullopt;
}

// Only the name decides, so an empty or unknown driver also counts as a control-code one.
bool control_code_driver(const std::string& driver) { return !codepage::equal_ignore_case(driver, "YPDF"); }

bool driver_declared(const std::string& driver) {
  // driver_of gives an empty name for a module file without ".DRV", which must not match a
  // declaration.
  if (driver.empty()) return false;
  for (const auto& p : profile::declared_printers()) {
    if (codepage::equal_ignore_case(p.driver, driver)) return true;
  }
  return false;
}

}  // namespace platform::print
