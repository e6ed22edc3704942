// One text fitted into a box on a DC (YORB32 export): the font shrinks in
// steps of 2 until the text fits, and the text goes down in one piece or,
// for vertical writing, character by character with the brackets and
// dashes turned and the small kana and voiced marks set beside their
// characters.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"

// `text` comes back changed: blanks removed (alignment other than 0) and,
// laid out by character, each half-width voiced mark in front of its kana.
// Alignment: 0 keeps blanks; 1 spreads the characters over the box (one
// character: centred), 2 packs them from the start, 3 toward the end.
YORB_EXPORT void ScaleingPrint(const HDC* dc, int escapement, int orientation, int x, int y, char* text, WORD height,
                               WORD length, BYTE alignment, int weight, BYTE pitch_and_family, const char* face);

namespace yorb::print {

// The height below which the shrinking stops: a text that never fits (a
// box of length 0) is drawn at this height rather than shrunk for ever.
inline constexpr int kFittedTextMinHeight = 2;

}  // namespace yorb::print
