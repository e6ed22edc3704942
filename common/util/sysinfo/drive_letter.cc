// DriveLetter on the drive table.
#include "common/util/sysinfo/drive_letter.h"

#include <string>

#include "platform/fs/paths.h"

// Asks for the type of each root from "A:\" to "Z:\" and returns the first match, so the lowest
// letter wins.
YORB_EXPORT BYTE DriveLetter(UINT type) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string root{letter, ':', '\\'};
    if (platform::fs::drive_type(root) == type) return static_cast<BYTE>(letter);
  }
  return 0;
}
