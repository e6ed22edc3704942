// Stored-text coding (YORB32 exports): every text kept in a database table is
// widened (SbcsDbcsMix), padded with full-width blanks to twice the column's
// width, and scrambled (Codeing); its partner column holds the scrambled
// width map ("1" per single-byte character, "00" per double-byte one) from
// which KanaDecoding rebuilds the text as typed. No messages, no state.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"

// `out` receives the scrambled text: lead bytes kept, every other byte moved
// StoredTextScrambleStep places (shared/stored_text_coding.h). `out` needs
// room for the text's length + 1 and may be `text`. A lead byte that ends
// the text and the terminator are kept.
YORB_EXPORT void Codeing(const char* text, char* out);

// The inverse of Codeing, with the same buffer rules.
YORB_EXPORT void Decodeing(const char* text, char* out);

// Replaces the text in place by its width map: "00" for each double-byte
// character, "1" for each single byte (a lead byte that ends the text
// included). Same length; the terminator is kept.
YORB_EXPORT void KanaCoding(char* text);

// Rebuilds a text from its full-width form `full` and its width map `map`,
// writing it over the map from its start. Never longer than the map: when a
// two-byte character meets the map's last byte, its single-byte form (or a
// blank) takes that byte. Stops early when `full` runs out.
YORB_EXPORT void KanaDecoding(const char* full, char* map);

// The stored form of `name` for a value column of `width` characters: cut
// to `width` bytes (CharaCut), widened, every character that has one under
// a code the database gives back unchanged (stored_codes.h), padded with
// full-width blanks to 2 * width bytes and scrambled. `out` needs room for 2 * width + 1 bytes;
// returns `out`.
YORB_EXPORT char* CharGene(const char* name, char* out, BYTE width);

// Prepares a database array text for cutting at commas: "{" and double
// quotes removed, "}" turned into ","; bytes of double-byte characters are
// left alone. In place, never longer.
YORB_EXPORT void RowArrange(char* text);
