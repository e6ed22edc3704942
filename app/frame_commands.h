// The frame's calendar, printer set-up, help and version commands.
#pragma once
#include "platform/win/types.h"
#include "shared/work_area.h"

namespace app4070 {

void calendar_command(HWND frame, PCC* pcc);
// Reloads the program's printer settings, then runs the printer dialog.
void printer_setup_command(HWND frame, PCC* pcc);
// Opens HelpPath with the desktop's opener; says so when the file or the
// opener is missing.
void help_command(HWND frame, PCC* pcc);
// The version box (template 100).
void about_command(HWND owner);

}  // namespace app4070
