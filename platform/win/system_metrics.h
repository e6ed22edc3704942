// The headless display: screen size, system metrics, dialog base units and
// the mouse position, with the values of a classic 96-dpi desktop by default
// (1024 x 768, dialog base units 8 x 16). Tests change them and
// reset_window_system() puts the defaults back.
#pragma once
#include <string>

#include "platform/win/types.h"

namespace platform::win {

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_CXFULLSCREEN = 16;
inline constexpr int SM_CYFULLSCREEN = 17;
inline constexpr int SM_MOUSEPRESENT = 19;
inline constexpr int SM_CYVSCROLL = 20;
inline constexpr int SM_CXHSCROLL = 21;
inline constexpr int SM_CXSIZE = 30;
inline constexpr int SM_CYSIZE = 31;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
inline constexpr int SM_DBCSENABLED = 42;
inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;
inline constexpr int SM_REMOTESESSION = 0x1000;

int get_system_metrics(int index);
void set_system_metric(int index, int value);
// Sets SM_CXSCREEN/SM_CYSCREEN and the desktop window's rectangle.
void set_screen_size(int width, int height);

// The system's dialog base units: width in the low word, height in the high.
LONG get_dialog_base_units();
void set_dialog_base_units(int x, int y);

// Dialog base units of a dialog font. By default a font of n points is
// ceil(n * 96 / 72) pixels high and half as wide (the suite's fixed-pitch
// Japanese faces); the drawing layer may install a measuring function.
using FontUnitsFn = SIZE (*)(const std::string& face, int points);
SIZE dialog_font_units(const std::string& face, int points);
void set_dialog_font_units_fn(FontUnitsFn fn);

// x * num / den rounded half away from zero, as the platform's MulDiv;
// -1 when den is 0.
int mul_div(int x, int num, int den);

HWND get_desktop_window();
POINT get_cursor_pos();
void set_cursor_pos(int x, int y);

// The mouse pointer shape: standard pointers are fixed ids; the drawing
// layer hands out others. set_cursor returns the previous one.
inline constexpr HCURSOR IDC_ARROW = 32512;
inline constexpr HCURSOR IDC_IBEAM = 32513;
inline constexpr HCURSOR IDC_WAIT = 32514;
HCURSOR load_standard_cursor(HCURSOR id);
HCURSOR set_cursor(HCURSOR cursor);
HCURSOR get_cursor();

// Back to the defaults.
void reset_system_metrics();

}  // namespace platform::win
