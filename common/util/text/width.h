// Width conversion between single-byte characters (ASCII, half-width
// katakana) and their full-width double-byte forms (YORB32 exports). All
// work in place on the caller's NUL-terminated buffer and keep no state.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"

// Every byte replaced by its full-width form. `text` needs room for twice
// its length + 1. A byte without a full-width form (a control byte, a byte
// of a double-byte character) ends the result at its place.
YORB_EXPORT void SbcsDbcs(char* text);

// Single-byte characters widened, double-byte characters kept. A single
// byte without a full-width character (tab, control bytes, DEL, 0x80, 0xA0,
// 0xFD-0xFF) ends the result at its place. (Stored texts keep such a byte
// in a reserved cell that DbcsSbcs narrows back: stored_cells.h.) `text`
// needs room for twice its length + 1.
YORB_EXPORT void SbcsDbcsMix(char* text);

// As SbcsDbcsMix, with half-width voiced kana joined (ｶﾞ to ガ, ﾊﾟ to パ;
// ｳﾞ stays two characters) and then the first "（有）" contracted to "㈲" and
// the first "（株）" to "㈱". `text` needs room for twice its length + 1.
YORB_EXPORT void SbcsDbcsMixEx(char* text);

// Voiced kana split into a half-width syllable and its mark, other
// double-byte characters narrowed where they have a single-byte form;
// never longer than before.
YORB_EXPORT void DbcsSbcs(char* text);

// Small half-width kana (ｧ to ｫ, ｬ ｭ ｮ, ｯ) made large; bytes of double-byte
// characters are left alone.
YORB_EXPORT void SMKALAKA(char* text);

// The number that the text's first character stands for: 1-20 for ① to ⑳,
// 1-53 for the user-defined circled numbers 0xF0 0x68 to 0xF0 0x9D; else 0.
YORB_EXPORT short Marumoji(const char* text);
