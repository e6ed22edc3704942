// Trimming, cutting, splitting and searching Shift-JIS texts (YORB32
// exports). All texts are NUL-terminated code page 932; buffers belong to
// the caller. The owner window and caption are taken for the callers' sake
// and not used: these functions never show a message and keep no state.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"

// Removes blanks (ASCII 0x20 and full-width 0x81 0x40): mode 1 the leading
// ones, 2 the trailing ones, 3 every one. `out` needs room for the text's
// length + 1 and may be `text` itself. Returns the length of `out`; any
// other mode leaves `out` as it was and returns its length.
YORB_EXPORT int BlankCut(HWND owner, const char* caption, const char* text, char* out, BYTE mode);

// Writes exactly `n` bytes and a NUL to `out` (room for n + 1 bytes; may be
// `text`): a longer text is cut without splitting a double-byte character
// (the byte it would leave becomes a blank), a shorter one is padded with
// ASCII blanks.
YORB_EXPORT void CharaCut(HWND owner, const char* caption, const char* text, WORD n, char* out);

// Replaces every occurrence of `search` that covers whole characters by
// `replacement`, left to right, never searching inside a replacement. `out`
// (which may be `text`) must hold the result; an empty search copies the
// text.
YORB_EXPORT void CharaRep(HWND owner, const char* caption, const char* text, const char* search,
                          const char* replacement, char* out);

// Ends `text` at its first single-byte character equal to the delimiter's
// first byte; TRUE when it was cut. Bytes of double-byte characters never
// match.
YORB_EXPORT BOOL Separate(HWND owner, const char* caption, char* text, const char* delimiter);

// The first position in `text` where `pattern` matches byte by byte, a
// `wildcard` byte of the pattern matching any one byte; null when none. An
// empty pattern matches at the first byte.
YORB_EXPORT char* WildStrStr(const char* text, const char* pattern, char wildcard);

// TRUE when cutting the text after `n` bytes would split a double-byte
// character (a lead byte that ends the text counts as two bytes).
YORB_EXPORT BOOL DbcsCheck(const char* text, WORD n);

// Replaces each double-byte character with a malformed second byte (below
// 0x40, 0x7F or above 0xFC) by "？", and a lead byte that ends the text by
// "?"; in place, never longer. Returns 1 when anything was replaced, else 0.
YORB_EXPORT int DbcsRangeCheck(char* text);
