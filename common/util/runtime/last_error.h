// The calling thread's last platform error, as the suite's functions leave
// it when a platform call fails, and the system's text for each code.
#pragma once
#include <string>

#include "platform/proc/last_error.h"
#include "platform/win/types.h"
#include "shared/export.h"

// The longest text LastErrorMsg writes, with its NUL.
inline constexpr size_t kLastErrorMsgSize = 512;

// Writes the last error code in decimal and a colon, then the system's text
// for it (ending in CR LF), at most kLastErrorMsgSize bytes with the NUL;
// only the code and the colon when the system has no text for it.
YORB_EXPORT void LastErrorMsg(char* buffer);

namespace yorb::runtime {

// The codes by the platform's names: rt::ERROR_ACCESS_DENIED and so on.
using namespace platform::errors;

DWORD last_error();
void set_last_error(DWORD code);
// The platform's code for an errno value (platform::proc's mapping).
void set_last_error_from_errno(int error);

// The system's text for a code, ending in CR LF; empty when it has none.
std::string system_text(DWORD code);

}  // namespace yorb::runtime
