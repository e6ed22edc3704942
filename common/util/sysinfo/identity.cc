// GetCompName, GetLogOnName and GetOsBit.
#include "common/util/sysinfo/identity.h"

#include <sys/utsname.h>

#include <cstring>
#include <string>

#include "common/util/runtime/last_error.h"
#include "platform/proc/identity.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"

namespace pw = platform::win;
namespace rt = yorb::runtime;

namespace {

// Callers keep the size in packed records (the work area's
// ComputerNameSize), so it is read and written byte-wise.
DWORD size_at(const DWORD* size) {
  DWORD v;
  std::memcpy(&v, static_cast<const void*>(size), sizeof v);
  return v;
}

void set_size(DWORD* size, size_t value) {
  // Goes through a local DWORD so that exactly four bytes are written, whatever the width of
  // size_t.
  const DWORD v = static_cast<DWORD>(value);
  std::memcpy(static_cast<void*>(size), &v, sizeof v);
}

}  // namespace

YORB_EXPORT BOOL GetCompName(HWND, const char*, char* buf, DWORD* size) {
  if (!buf || !size) {
    rt::set_last_error(rt::ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string name = platform::proc::computer_name();
  // For "PC01" a size of 4 fails and becomes 5, the room to retry with; a size of 5 succeeds and
  // becomes 4.
  if (size_at(size) < name.size() + 1) {
    set_size(size, name.size() + 1);
    rt::set_last_error(rt::ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  std::memcpy(buf, name.c_str(), name.size() + 1);
  set_size(size, name.size());
  return TRUE;
}

// Each check only picks a code, so all failures share one exit that sets the last error and shows
// the box. The pointer test must come first, because the size test reads through the pointer.
YORB_EXPORT BOOL GetLogOnName(HWND owner, const char* caption, char* buf, DWORD* size) {
  const std::string name = platform::proc::user_name();
  DWORD code = rt::ERROR_SUCCESS;
  if (!buf || !size) {
    code = rt::ERROR_INVALID_PARAMETER;
  } else if (name.empty()) {
    code = rt::ERROR_NO_SUCH_USER;
  } else if (size_at(size) < name.size() + 1) {
    set_size(size, name.size() + 1);
    code = rt::ERROR_INSUFFICIENT_BUFFER;
  }
  if (code != rt::ERROR_SUCCESS) {
    rt::set_last_error(code);
    pw::message_box(owner, rt::system_text(code).c_str(), caption, pw::MB_OK);
    return FALSE;
  }
  std::memcpy(buf, name.c_str(), name.size() + 1);
  // Counts the NUL, unlike GetCompName: "anna" gives 5 here and would give 4 there.
  set_size(size, name.size() + 1);
  return TRUE;
}

YORB_EXPORT int GetOsBit(void) {
  // A 64-bit build runs only on a 64-bit system; a 32-bit one asks the kernel.
  if (sizeof(void*) == 8) return 64;
  utsname u{};
  // Looks for "64" in the machine name, as in "x86_64" or "aarch64"; if uname fails the answer is
  // 32.
  return ::uname(&u) == 0 && std::strstr(u.machine, "64") ? 64 : 32;
}
