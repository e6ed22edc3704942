// Printer device contexts of the declared printers: a drawing DC over
// cairo (platform/gdi/printer.h) whose finished documents go to the
// printer's port, with the paper, orientation and resolution of a device
// mode.
#pragma once
#include <string>

#include "platform/print/dev_mode.h"
#include "platform/win/types.h"

namespace platform::print {

// `port` empty: the declared printer's own port. `mode` null: the
// driver's defaults. 0 when the device is not declared, the port cannot
// be used, or the driver differs from the declared one (when given).
HDC create_dc(const std::string& driver, const std::string& device, const std::string& port, const DevMode* mode);

}  // namespace platform::print
