// The calling thread's last platform error, as the suite's functions leave
// it when a platform call fails, and the system's text for each code.
#pragma once
#include <string>

#include "platform/win/types.h"
#include "shared/export.h"

// The longest text LastErrorMsg writes, with its NUL.
inline constexpr size_t kLastErrorMsgSize = 512;

// Writes the last error code in decimal and a colon, then the system's text
// for it (ending in CR LF), at most kLastErrorMsgSize bytes with the NUL;
// only the code and the colon when the system has no text for it.
YORB_EXPORT void LastErrorMsg(char* buffer);

namespace yorb::runtime {

inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_GEN_FAILURE = 31;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
inline constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;
inline constexpr DWORD ERROR_NO_SUCH_USER = 1317;
inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;

DWORD last_error();
void set_last_error(DWORD code);
// The platform's code for an errno value (platform::proc's mapping).
void set_last_error_from_errno(int error);

// The system's text for a code, ending in CR LF; empty when it has none.
std::string system_text(DWORD code);

}  // namespace yorb::runtime
