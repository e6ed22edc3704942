// Character-class checks of entered texts (YORB32 exports). Each looks at
// the first `n` bytes of `text` and answers TRUE when the text is BAD: when
// it is empty, when n is 0, or when a byte among the first n is neither of
// the check's class nor among `further` (a NUL-terminated list of extra
// accepted bytes, or null). FALSE means all n bytes were accepted. A text
// shorter than n is bad: the checks expect a field padded to its width.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"

// Digits 0-9.
YORB_EXPORT BOOL NumCheck(const char* text, const char* further, WORD n);
// Upper-case letters A-Z.
YORB_EXPORT BOOL AlpUpperCheck(const char* text, const char* further, WORD n);
// Letters A-Z and a-z.
YORB_EXPORT BOOL AlpAllCheck(const char* text, const char* further, WORD n);
// Digits and upper-case letters.
YORB_EXPORT BOOL AnmCheck(const char* text, const char* further, WORD n);
// Digits, upper-case letters, ｱ to ﾝ, ﾞ ﾟ, the small kana ｧ ｨ ｪ ｫ ｬ ｭ ｮ ｯ
// (not ｩ) and "=".
YORB_EXPORT BOOL AnkCheck(const char* text, const char* further, WORD n);
// AnkCheck's bytes, lower-case letters, "-", "*", ｰ, and every double-byte
// character whatever its second byte.
YORB_EXPORT BOOL ChaCheck(const char* text, const char* further, WORD n);
