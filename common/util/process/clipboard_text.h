// Plain text to and from the clipboard, and copying a field's text out.
// Texts are bounded by the clipboard block: at most kClipboardTextSize
// bytes with the NUL, cut before a double-byte character that would not fit.
#pragma once
#include <cstddef>

#include "platform/win/types.h"
#include "shared/export.h"

inline constexpr size_t kClipboardTextSize = 16384;

// Replaces the clipboard's contents by the text (CF_TEXT), owned by
// `owner`. When the clipboard cannot be opened it stays as it was.
YORB_EXPORT void SetClipboardText(HWND owner, const char* text);
// Copies the clipboard's text with its NUL into `buffer`, which must hold
// kClipboardTextSize bytes. Failures show "OpenClipboard() fault" or
// "hText NULL" (no text on it) in a box captioned "1" and leave the buffer
// as it was. Returns the result of closing the clipboard (nonzero on
// success; 0 when it could not be opened).
YORB_EXPORT BOOL GetClipboardText(HWND owner, char* buffer);
// Copies the text with its NUL into `out` (kClipboardTextSize bytes at
// most). The four words are not used.
YORB_EXPORT void EditBoxCheck(const char* text, DWORD unused1, DWORD unused2, DWORD unused3, DWORD unused4, char* out);
