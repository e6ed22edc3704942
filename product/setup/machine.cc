// Computer name and drive letters over platform/proc and platform/fs.
#include "product/setup/machine.h"

#include <cstring>
#include <string>

#include "platform/fs/paths.h"
#include "platform/proc/identity.h"

namespace setup {

BOOL computer_name(char* buffer, uint32_t* size) {
  if (!buffer || !size) return FALSE;
  std::string name = platform::proc::computer_name();
  // The NUL counts towards the room: an 8-character name needs 9. With 9 it is copied and the size
  // becomes 8; with 8 nothing is copied and it becomes 9.
  if (name.size() + 1 > *size) {
    *size = static_cast<uint32_t>(name.size() + 1);
    return FALSE;
  }
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  *size = static_cast<uint32_t>(name.size());
  return TRUE;
}

char drive_letter(UINT type) { return platform::fs::drive_letter(type); }

}  // namespace setup
