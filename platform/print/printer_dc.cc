// Making printer DCs for declared printers.
#include "platform/print/printer_dc.h"

#include "platform/codepage/sjis.h"
#include "platform/gdi/printer.h"
#include "platform/print/ports.h"
#include "platform/print/printers.h"

namespace platform::print {

namespace {

// The printer and port of a setting, as far as they are usable: no
// printer when it is not declared or its driver differs.
struct Resolved {
  // Empty after NotDeclared and OtherDriver, but still set when only the port failed.
  std::optional<PrinterInfo> info;
  std::optional<Port> port;
  SettingFault fault = SettingFault::None;
};

// The checks run in the order printer, driver, port, and the first that fails sets the fault. With
// no fault, both info and port hold values, which the callers rely on when they dereference them.
Resolved resolve(const std::string& driver, const std::string& device, const std::string& port) {
  Resolved r;
  r.info = open_printer(device);
  if (!r.info) {
    r.fault = SettingFault::NotDeclared;
  } else if (!driver.empty() && !codepage::equal_ignore_case(driver, r.info->driver)) {
    r.info.reset();
    r.fault = SettingFault::OtherDriver;
  } else if (!(r.port = parse_port(port.empty() ? r.info->port : port))) {
    r.fault = SettingFault::PortUnreachable;
  }
  return r;
}

}  // namespace

SettingFault check_setting(const std::string& driver, const std::string& device, const std::string& port) {
  Resolved r = resolve(driver, device, port);
  // Only this check asks whether the folder exists now. create_dc does not, so a missing folder
  // still gets a DC and the failure shows at delivery.
  if (r.fault == SettingFault::None && !reachable(*r.port)) return SettingFault::PortUnreachable;
  return r.fault;
}

HDC create_dc(const std::string& driver, const std::string& device, const std::string& port, const DevMode* mode) {
  Resolved r = resolve(driver, device, port);
  if (r.fault != SettingFault::None) return 0;
  auto& info = r.info;
  auto& target = r.port;
  // A given mode replaces the defaults whole; its fields are not merged into them by dmFields
  // here.
  const DevMode& m = mode ? *mode : info->dev_mode.pub;
  auto paper = paper_of(m);
  if (!paper) return 0;
  gdi::PrinterSetup setup;
  setup.device = info->name;
  setup.paper_width = paper->extent.width;
  setup.paper_length = paper->extent.length;
  setup.media = paper->media;
  // Any value but landscape, zero included, counts as portrait.
  setup.orientation = m.dmOrientation == DMORIENT_LANDSCAPE ? 2 : 1;
  // Zero and the negative quality codes are not resolutions, so they fall back to 300.
  setup.dpi = m.dmPrintQuality > 0 ? m.dmPrintQuality : 300;
  setup.control_codes = control_code_driver(info->driver);
  // The port is captured by value because r ends with this call, while documents are delivered
  // later.
  setup.deliver = [where = *target](const gdi::FinishedDocument& doc) { return print::deliver(where, doc); };
  return gdi::create_printer_dc(setup);
}

}  // namespace platform::print
