// The archiver's commands on a parsed command line; output text appended
// to `out`. Returns 0 or an archiver result code (archiver.h).
#pragma once
#include <string>

#include "platform/archive/command_line.h"

namespace platform::archive {

int run_command(const Command& cmd, std::string& out);

}  // namespace platform::archive
