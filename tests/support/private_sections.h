// Gives a test process shared sections of its own: a name prefix with the
// process id, and removal of every section under that prefix at exit.
#pragma once
#include <string>

namespace testsupport {

// Sets R77140_SHM_PREFIX to "<tag>-<pid>" (children inherit it), removes the
// sections an earlier process of the same id left under it, and at exit
// removes the sections of every prefix this process used. Returns true so
// it can initialise a namespace-scope constant.
bool use_private_sections(const std::string& tag);

}  // namespace testsupport
