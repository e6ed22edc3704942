// The page-range dialog in front of printing spooled pages: a command
// prompt (1 print, 2 change, 9 cancel) and the first and last page.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"

// `range`: in, the total pages in the high half; out, (last << 16) | first,
// written whatever the answer. 1 when printing was confirmed, else 0.
YORB_EXPORT int Spool(HWND owner, const COLORREF* colors, DWORD* range);

namespace yorb32 {
inline constexpr int kSpoolTemplate = 137;
inline constexpr const char* kSpoolPrompt = "開始ＯＫですか？(ＯＫ=1,訂正=2,取消=9)";  // string 8002
}  // namespace yorb32
