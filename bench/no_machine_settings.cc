// Benchmarks measure this system, not a machine's set-up: they read no
// settings file of the machine (/etc/r77140, or one the caller's
// R77140_SETTINGS names); each sets what it needs. /dev/null reads as an
// empty file. Linked into every benchmark program.
#include <cstdlib>

#include "platform/settings/settings.h"

namespace {

const bool kNoMachineSettings = [] {
  setenv("R77140_SETTINGS", "/dev/null", 1);
  platform::settings::reload();  // in case an initialiser read them already
  return true;
}();

}  // namespace
