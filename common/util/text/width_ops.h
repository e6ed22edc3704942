// Width conversion on strings, for the other text functions of YORB32.
#pragma once
#include <string>
#include <string_view>

namespace yorb::text {

// SbcsDbcsMix: single-byte characters widened, double-byte ones kept.
std::string widen_mix(std::string_view text);
// Appends the widened form of `text` to `out`.
void append_widened(std::string& out, std::string_view text);

// SbcsDbcsMixEx: as widen_mix, voiced half-width kana joined and the first
// company abbreviations contracted.
std::string widen_mix_ex(std::string_view text);

// Only the half-width katakana widened (voiced pairs joined, ｶﾞ to ガ);
// ASCII and double-byte characters kept.
std::string widen_kana(std::string_view text);

// DbcsSbcs: narrowed where a character has a single-byte form.
std::string narrow(std::string_view text);

// The first byte that narrowing the two-byte sequence (c1, c2) gives: the
// single byte of a character that has one, the half-width syllable of a
// voiced kana, else c1.
unsigned char narrow_first_byte(unsigned char c1, unsigned char c2);

// The single byte of the double-byte character (c1, c2), or 0 when none.
unsigned char narrow_char(unsigned char c1, unsigned char c2);

}  // namespace yorb::text
