// Gives every test process shared sections, and so a desktop of windows,
// of its own: tests that run side by side never see each other's windows
// or shared state. Test binaries link this file in by its anchor (see
// yorb_test); a process started by a test keeps the prefix it inherits.
#include <cstdlib>

#include "tests/support/private_sections.h"

extern "C" {
// Referenced by the link of every test binary so that this file is kept.
extern const int yorb_test_own_sections;
const int yorb_test_own_sections = 1;
}

namespace {

const bool kOwnSections = std::getenv("R77140_SHM_PREFIX") || testsupport::use_private_sections("t");

}  // namespace
