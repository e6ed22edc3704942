// Conversions between Shift-JIS (code page 932) and the other encodings the
// system meets: JIS X 0208 codes, UTF-8, EUC-JP, hexadecimal text and URL
// form encoding (YORB32 exports). No messages, no state.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"

// One double-byte character (two bytes, in place) to its JIS row and cell
// bytes; the user-defined rows give rows 0x7F-0x98. A pair that is not a
// well-formed double-byte character is left as it is.
YORB_EXPORT void SJIS_JIS(char* ch);

// A text of JIS byte pairs (rows 0x21-0x98, cells 0x21-0x7E) to Shift-JIS,
// in place; a pair outside those ranges and a last odd byte stay.
YORB_EXPORT void JIS_SJIS(char* text);

// UTF-8 text (up to its terminator) to Shift-JIS with code page 932's
// mapping (0x5C and 0x7E are ASCII, ～ is 0x81 0x60, the NEC and IBM rows
// and the user-defined area included); a character without a Shift-JIS
// form, and each malformed UTF-8 sequence, becomes "?". With a null `out`,
// `*length` receives the size needed including the terminator; else `out`
// receives the text and `*length` its length without the terminator.
// Returns 1.
YORB_EXPORT int ConvUtf8toSJis(const char* utf8, char* out, DWORD* length);

// EUC-JP (Microsoft's variant, as PostgreSQL's EUC_JP stores it) to
// Shift-JIS in place: half-width katakana from their 0x8E form, the
// user-defined area and the IBM rows from their 0x8F forms. Never longer.
// A character without a Shift-JIS form becomes "〓"; a byte that starts no
// EUC-JP character stays.
YORB_EXPORT void cnvEUC2SJIS(char* text);

// Shift-JIS to EUC-JP in place, the inverse of cnvEUC2SJIS. Half-width
// katakana take two bytes (0x8E form) and some extension characters three,
// so `text` needs room for twice its length + 1. A character without an
// EUC-JP form becomes "〓"; a byte that starts no character stays.
YORB_EXPORT void cnvSJIS2EUC(char* text);

// The first `n` bytes of `buffer` become 2n upper-case hexadecimal digits
// and a terminator; `buffer` needs room for 2n + 1 bytes.
YORB_EXPORT void HexToStr(char* buffer, BYTE n);

// The first `n` hexadecimal digits of `buffer` become n / 2 bytes at its
// start (no terminator is written). Lower-case digits are read too; any
// other character counts as 0.
YORB_EXPORT void StrToHex(char* buffer, BYTE n);

// Form encoding of (at most the first 4,096 bytes of) `text`: letters,
// digits, ".", "-", "_" kept, blank to "+", every other byte "%XX". `out`
// needs room for three times the text's length + 1 (at most 12,289).
YORB_EXPORT void UrlEnCode(const char* text, char* out);

// Decodes a form-encoded text: "+" to blank, "%XX" to its byte ("%00" and a
// "%" without two hexadecimal digits are kept as they are). `out` needs room
// for the text's length + 1 and may be `text`.
YORB_EXPORT void UrlDeCode(const char* text, char* out);
