// Making printer DCs for declared printers.
#include "platform/print/printer_dc.h"

#include "platform/codepage/sjis.h"
#include "platform/gdi/printer.h"
#include "platform/print/ports.h"
#include "platform/print/printers.h"

namespace platform::print {

HDC create_dc(const std::string& driver, const std::string& device, const std::string& port, const DevMode* mode) {
  auto info = open_printer(device);
  if (!info) return 0;
  if (!driver.empty() && !codepage::equal_ignore_case(driver, info->driver)) return 0;
  auto target = parse_port(port.empty() ? info->port : port);
  if (!target) return 0;
  const DevMode& m = mode ? *mode : info->dev_mode.pub;
  auto paper = paper_of(m);
  if (!paper) return 0;
  gdi::PrinterSetup setup;
  setup.device = info->name;
  setup.paper_width = paper->extent.width;
  setup.paper_length = paper->extent.length;
  setup.media = paper->media;
  setup.orientation = m.dmOrientation == DMORIENT_LANDSCAPE ? 2 : 1;
  setup.dpi = m.dmPrintQuality > 0 ? m.dmPrintQuality : 300;
  setup.control_codes = control_code_driver(info->driver);
  setup.deliver = [where = *target](const gdi::FinishedDocument& doc) { return print::deliver(where, doc); };
  return gdi::create_printer_dc(setup);
}

}  // namespace platform::print
