// The thread's last error.
#include "platform/proc/last_error.h"

#include "platform/proc/spawn.h"

namespace platform {
namespace {
// Starts at 0 in each thread and stays until a setter replaces it; reading does not clear it.
thread_local DWORD t_last_error = 0;
}

DWORD get_last_error() { return t_last_error; }
void set_last_error(DWORD code) { t_last_error = code; }
void set_last_error_from_errno(int error) { t_last_error = proc::platform_error(error); }

}  // namespace platform
