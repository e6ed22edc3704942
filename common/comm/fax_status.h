// The device-status lines of a fax device, as the fax sender logs them.
#pragma once
#include <string>

#include "platform/fax/fax.h"

namespace yorb::comm {

std::string device_status_lines(const platform::fax::DeviceStatus& s);

}  // namespace yorb::comm
