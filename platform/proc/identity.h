// Who and where: the computer name and the user name as the platform
// reports them.
#pragma once
#include <string>

namespace platform::proc {

// The computer name: the setting "ComputerName" when present, else the
// host name up to its first dot; upper-cased (ASCII) and cut to 15
// characters, as the platform reports its network name.
std::string computer_name();

// The name of the user the process runs as; empty when unknown.
std::string user_name();

}  // namespace platform::proc
