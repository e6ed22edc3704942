// Gives a test process shared sections of its own: a name prefix with the
// process id, and removal of every section under that prefix at exit.
#pragma once
#include <string>

namespace testsupport {

// Sets R77140_SHM_PREFIX to "<tag>-<pid>" (children inherit it) and removes
// the sections made under it when the process that called this exits.
// Returns true so it can initialise a namespace-scope constant.
bool use_private_sections(const std::string& tag);

}  // namespace testsupport
