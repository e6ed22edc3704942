// EnumProcs on the process list of /proc.
#include <algorithm>

#include "common/util/process/processes.h"
#include "platform/fs/paths.h"
#include "platform/proc/process_list.h"

namespace yorb::process {

std::string system_form(const std::string& native) {
  if (native.empty()) return {};
  std::string inside = platform::fs::to_windows(native);
  if (!inside.empty()) return inside;
  std::string out = native;
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

}  // namespace yorb::process

YORB_EXPORT BOOL EnumProcs(ProcessCallback callback, LPARAM lparam) {
  if (!callback) return FALSE;
  const auto processes = platform::proc::list_processes();
  // There is always this process itself: an empty list means /proc is gone.
  if (processes.empty()) return FALSE;
  for (const auto& p : processes) {
    const std::string path = yorb::process::system_form(p.exe);
    if (!callback(static_cast<DWORD>(p.pid), 0, path.c_str(), lparam)) break;
  }
  return TRUE;
}
