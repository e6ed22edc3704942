// The device names a program may give PrinterOpen ("LPT1:", "COM2",
// "PRN", "AUX", "CUPS:<queue>"), mapped to the declared printers: the
// printer on that port (PRN: the default printer); the device names count
// in every form ("LPT1.TXT", "C:\LPT1"). The bytes written to
// the handle go to that printer as one raw document when it is closed.
#pragma once
#include <string_view>

#include "common/util/file/file_handle.h"

namespace yorb::print {

bool is_device_name(std::string_view path);

// A handle for a job on the device's printer; HFILE_ERROR (after the file
// family's message) when no control-code printer is declared on it.
HFILE open_device(std::string_view name);

// False when `file` is no device job; else the job goes to its printer
// and the handle closes. A job the printer did not take (a queue that
// refuses it or is gone, a folder that cannot take the file) shows the
// file family's message with the device's name.
bool close_device(HFILE file);

}  // namespace yorb::print
