// The printer drivers' own device-mode entry ("ExtDeviceMode" of the
// driver module "<driver>.DRV"). The drivers of this layer are the ones
// the declared printers name; their current device mode is the default
// one (default_dev_mode).
#pragma once
#include <string>

#include "platform/print/dev_mode.h"

namespace platform::print {

// Mode bits of the entry: 0 asks for the size; DM_COPY writes the
// current mode to the output; DM_MODIFY first merges the fields that the
// input's mask names.
enum : int { DM_COPY = 2, DM_MODIFY = 8 };
enum : int { IDOK_ENTRY = 1 };

// Whether the module file (a driver name followed by ".DRV", case
// ignored) is a driver of a declared printer.
bool driver_module_exists(const std::string& module_file);

// The entry: with mode 0 the size of the whole device mode; otherwise
// IDOK_ENTRY, or -1 when the device is not a printer of this driver or
// `port` (when not empty) is not a port it can reach.
// `out` needs the size that mode 0 gives; `in` is read by its mask.
int ext_device_mode(const std::string& module_file, const std::string& device, const std::string& port, void* out,
                    const void* in, int mode);

}  // namespace platform::print
