// The common dialogs and picture calls of YORB32 that the frame's commands
// run. Declared weak: a YORB32 without them still loads 4070, and the
// command then says that the dialog is missing instead of ending the
// program.
#pragma once
#include <cstdint>

#include "platform/win/types.h"
#include "shared/print_context.h"

extern "C" {
__attribute__((weak)) void Calendar(HWND owner, const char* caption, const COLORREF* colors);
__attribute__((weak)) int PrinterInf(HWND owner, const char* ini_path, const char* section, PrintContext* context);
__attribute__((weak)) int Spool(HWND owner, const COLORREF* colors, uint32_t* page_range);
__attribute__((weak)) int HardCopyInf(HWND owner, uint16_t* orientation, uint8_t* size);
__attribute__((weak)) BOOL SnapWindow(HWND wnd, const char* caption, const RECT* rects, int rect_count, int font_height,
                                      int scale, int white_count, const COLORREF* white, int mark_count,
                                      const COLORREF* marks, int black_count, const COLORREF* black);
__attribute__((weak)) BOOL PrintingWindow(HWND owner, const char* caption, HDC dc, const COLORREF* colors, uint8_t size);
}

namespace app4070 {

// Whether YORB32 has the call; when not, a box captioned `caption` names it.
bool have_call(const void* call, HWND owner, const char* caption, const char* name);

}  // namespace app4070
