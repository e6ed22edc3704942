// The archiver's commands on a parsed command line; output text appended
// to `out`. Printed file data beyond `keep` bytes of output is checked but
// not kept (the caller's buffer cannot show it). Returns 0 or an archiver
// result code (archiver.h).
#pragma once
#include <string>

#include "platform/archive/command_line.h"

namespace platform::archive {

int run_command(const Command& cmd, std::string& out, size_t keep = std::string::npos);

}  // namespace platform::archive
