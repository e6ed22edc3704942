// The calling thread's last error, as every platform call that fails
// leaves it (one value per thread for the whole process: every module sees
// the one the platform set), and the codes the platform uses.
#pragma once
#include "platform/win/types.h"

namespace platform {

inline constexpr DWORD kErrorSuccess = 0;
inline constexpr DWORD kErrorFileNotFound = 2;
inline constexpr DWORD kErrorPathNotFound = 3;
inline constexpr DWORD kErrorAccessDenied = 5;
inline constexpr DWORD kErrorInvalidHandle = 6;
inline constexpr DWORD kErrorNotEnoughMemory = 8;
inline constexpr DWORD kErrorNoMoreFiles = 18;
inline constexpr DWORD kErrorGenFailure = 31;
inline constexpr DWORD kErrorInvalidParameter = 87;
inline constexpr DWORD kErrorInsufficientBuffer = 122;
inline constexpr DWORD kErrorAlreadyExists = 183;
inline constexpr DWORD kErrorNotFound = 1168;
inline constexpr DWORD kErrorInvalidWindowHandle = 1400;
inline constexpr DWORD kErrorCannotFindWndClass = 1407;
inline constexpr DWORD kErrorClassAlreadyExists = 1410;
inline constexpr DWORD kErrorInvalidIndex = 1413;
inline constexpr DWORD kErrorClipboardNotOpen = 1418;
inline constexpr DWORD kErrorNoSystemResources = 1450;
inline constexpr DWORD kErrorTimeout = 1460;
inline constexpr DWORD kErrorResourceNameNotFound = 1814;

DWORD get_last_error();
void set_last_error(DWORD code);
// The code for an errno value (ENOENT 2, EACCES 5, ENOMEM 8, ...).
void set_last_error_from_errno(int error);

}  // namespace platform

namespace platform::win {
using platform::kErrorAccessDenied;
using platform::kErrorClipboardNotOpen;
using platform::kErrorInvalidParameter;
using platform::kErrorInvalidWindowHandle;
using platform::kErrorCannotFindWndClass;
using platform::kErrorClassAlreadyExists;
using platform::kErrorInvalidIndex;
using platform::kErrorNoSystemResources;
using platform::kErrorNotEnoughMemory;
using platform::kErrorTimeout;
using platform::set_last_error;
}  // namespace platform::win
