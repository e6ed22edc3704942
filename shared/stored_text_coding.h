// The scrambling step of stored texts: how many places Codeing moves each
// byte that is not a lead byte (through the 188 trail-byte values, or as a
// plain value outside them) and Decodeing moves it back.
//
// Every stored database and every module depends on this one value: it is a
// persistent format and never changes. It must leave the width-map digits
// "0" and "1" below 0x40 (at most 14); 11 also keeps a scrambled stray ASCII
// byte from turning into a single quote (0x20-0x26 stay off 0x27) and a
// scrambled byte from turning into NUL.
#pragma once

inline constexpr int StoredTextScrambleStep = 11;

static_assert(StoredTextScrambleStep >= 1 && '1' + StoredTextScrambleStep < 0x40,
              "the scrambled width-map digits must stay below the trail bytes");
