// The letter of the first drive of a given type.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"

// The first letter from 'A' to 'Z' whose root has the platform drive type
// (2 removable, 3 fixed, 4 network, 5 CD-ROM, 6 RAM disk), else 0.
YORB_EXPORT BYTE DriveLetter(UINT type);
