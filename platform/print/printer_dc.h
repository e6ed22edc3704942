// Printer device contexts of the declared printers: a drawing DC over
// cairo (platform/gdi/printer.h) whose finished documents go to the
// printer's port, with the paper, orientation and resolution of a device
// mode.
#pragma once
#include <string>

#include "platform/print/dev_mode.h"
#include "platform/win/types.h"

namespace platform::print {

// What keeps a printer setting from printing: a device that is not
// declared, a driver other than the declared one (given and different),
// or a port documents cannot reach now (one this layer cannot use, a
// folder that is missing). `port` empty: the declared printer's own.
enum class SettingFault { None, NotDeclared, OtherDriver, PortUnreachable };
SettingFault check_setting(const std::string& driver, const std::string& device, const std::string& port);

// `port` empty: the declared printer's own port. `mode` null: the
// driver's defaults. 0 when the device is not declared, the port cannot
// be used, or the driver differs from the declared one (when given).
HDC create_dc(const std::string& driver, const std::string& device, const std::string& port, const DevMode* mode);

}  // namespace platform::print
