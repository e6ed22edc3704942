// The running processes, and whether another program of the family runs.
#pragma once
#include <string>

#include "platform/win/types.h"
#include "shared/export.h"

// Called once per process: its id, its 16-bit task handle (always 0 here:
// this platform runs no 16-bit tasks), its program's path in the system's
// form (empty when it cannot be read) and the caller's word. FALSE stops
// the walk.
using ProcessCallback = BOOL (*)(DWORD pid, WORD task, const char* path, LPARAM lparam);

// Walks the processes in ascending id order. FALSE when the process list
// cannot be read; TRUE otherwise, also when the callback stopped the walk.
YORB_EXPORT BOOL EnumProcs(ProcessCallback callback, LPARAM lparam);

// 1 when no such process runs, 0 when one was found. Mode 2: a program
// whose file name equals one of the five names (case ignored). Mode 1: a
// program ending in ".EXE" or ".exe" that is none of the five names but
// begins with the same four bytes as the first name, a leading "N" counting
// as "n". Null names match nothing; other modes find nothing.
YORB_EXPORT BYTE AnotherModuleCheck(BYTE mode, const char* name1, const char* name2, const char* name3,
                                    const char* name4, const char* name5);

namespace yorb::process {

// A native program path in the system's form: inside a drive "C:\...",
// elsewhere the path with "\" for "/".
std::string system_form(const std::string& native);

}  // namespace yorb::process
