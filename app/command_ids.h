// Command ids of the main program: its own and the framework's.
#pragma once
#include "platform/win/types.h"

namespace app4070 {

// The program's own ids lie well below the framework's, which start at 0xE100.
// CMainFrame::OnCommand tells both apart in one switch, so values must be unique and fit in 16
// bits.
inline constexpr UINT ID_CALENDAR = 201;
inline constexpr UINT ID_HARDCOPY = 202;
inline constexpr UINT ID_PRINTER_SETUP = 203;
// Does not exit by itself: while its menu item is enabled, the frame posts ID_APP_EXIT.
inline constexpr UINT ID_EXIT_MENU = 204;

inline constexpr UINT ID_FILE_NEW = 0xE100;
inline constexpr UINT ID_FILE_OPEN = 0xE101;
inline constexpr UINT ID_FILE_SAVE = 0xE103;
inline constexpr UINT ID_FILE_PRINT = 0xE107;
inline constexpr UINT ID_FILE_PRINT_PREVIEW = 0xE109;
inline constexpr UINT ID_EDIT_COPY = 0xE122;
inline constexpr UINT ID_EDIT_CUT = 0xE123;
inline constexpr UINT ID_EDIT_PASTE = 0xE125;
inline constexpr UINT ID_EDIT_UNDO = 0xE12B;
inline constexpr UINT ID_APP_ABOUT = 0xE140;
inline constexpr UINT ID_APP_EXIT = 0xE141;
inline constexpr UINT ID_HELP = 0xE146;
inline constexpr UINT ID_CONTEXT_HELP = 0xE145;
inline constexpr UINT ID_NEXT_PANE = 0xE150;
inline constexpr UINT ID_PREV_PANE = 0xE151;

}  // namespace app4070
