// The click pointer: cursor resource 106 of "winhlp32.exe" in the Windows
// folder. The module keeps one copy for its lifetime, taken at the first
// need; when the file or the cursor is missing the pointer stays as it is.
#pragma once
#include <string>

#include "platform/win/types.h"

namespace yorbolec {

// Sets the mouse pointer to the click pointer when it can be loaded.
void set_click_cursor();

// Whether a program file (PE image) holds a cursor group with this id.
bool program_has_cursor(const std::string& bytes, int id);

// The copy the module keeps (0 while none could be loaded); tests forget it.
HCURSOR click_cursor();
void forget_click_cursor();

}  // namespace yorbolec
