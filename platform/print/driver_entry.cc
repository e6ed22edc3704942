// The drivers' device-mode entry over the declared printers.
#include "platform/print/driver_entry.h"

#include <cstring>

#include "platform/codepage/sjis.h"
#include "platform/print/ports.h"
#include "platform/print/printers.h"

namespace platform::print {
namespace {

std::string driver_of(const std::string& module_file) {
  if (module_file.size() < 4 || !codepage::equal_ignore_case(module_file.substr(module_file.size() - 4), ".DRV")) {
    return {};
  }
  return module_file.substr(0, module_file.size() - 4);
}

void merge(DevMode& to, const DevMode& from) {
  DWORD f = from.dmFields;
  if (f & DM_ORIENTATION) to.dmOrientation = from.dmOrientation;
  if (f & DM_PAPERSIZE) to.dmPaperSize = from.dmPaperSize;
  if (f & DM_PAPERLENGTH) to.dmPaperLength = from.dmPaperLength;
  if (f & DM_PAPERWIDTH) to.dmPaperWidth = from.dmPaperWidth;
  if (f & DM_COPIES) to.dmCopies = from.dmCopies;
  if (f & DM_PRINTQUALITY) to.dmPrintQuality = from.dmPrintQuality;
  to.dmFields |= f;
}

}  // namespace

bool driver_module_exists(const std::string& module_file) { return driver_declared(driver_of(module_file)); }

int ext_device_mode(const std::string& module_file, const std::string& device, const std::string& port, void* out,
                    const void* in, int mode) {
  auto info = open_printer(device);
  if (!info || !codepage::equal_ignore_case(info->driver, driver_of(module_file))) return -1;
  // The device is asked for on the port given; one the driver cannot reach
  // has no device.
  if (!port.empty() && !parse_port(port)) return -1;
  if (mode == 0) return sizeof(PrinterDevMode);
  // The output is the driver's defaults with the input merged; the
  // defaults themselves do not change.
  PrinterDevMode m = info->dev_mode;
  if ((mode & DM_MODIFY) && in) {
    DevMode given;
    std::memcpy(&given, in, sizeof given);
    merge(m.pub, given);
  }
  if ((mode & DM_COPY) && out) std::memcpy(out, &m, sizeof m);
  return IDOK_ENTRY;
}

}  // namespace platform::print
