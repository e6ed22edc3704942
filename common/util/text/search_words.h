// Search-word expansion (YORB32 exports): turns what the user typed into a
// condition of LIKE terms on a stored (widened, scrambled) text column that
// matches every spelling of each word: half or full width, hyphen or
// long-vowel mark, large or small kana in a few loan words. Both let pending
// window messages through while they work; neither keeps state.
#pragma once
#include <deque>
#include <string>

#include "platform/win/types.h"
#include "shared/export.h"

// Replaces each word of `words` by all its spelling variants, word after
// word (base form, its full-width form, the hyphen form, the large-kana form
// and their combinations; repeats are kept).
YORB_EXPORT void SearchKanaEditTrans(HWND owner, const char* caption, std::deque<std::string>& words);

// Writes into `out` the condition for the words of `text` (separated by ","
// or "､"; blanks removed; at most its first 4,095 bytes are read), to be
// appended to a WHERE clause: " AND ( (col LIKE '%…%' OR …) AND (…))", the
// groups joined with AND for `join` 1 and OR for 2 (any other value joins
// with AND). `out` becomes empty when the text holds no word; otherwise it
// must hold the whole condition, about (2 * word length + column length +
// 16) bytes per variant, at most eight variants per word. Each pattern is a
// quoted SQL literal with every quote doubled and every backslash, "%" and
// "_" escaped for LIKE, so no typed text can change the statement.
YORB_EXPORT void SearchKanaEdit(HWND owner, const char* caption, const char* text, char* out, const char* column,
                                BYTE join);
