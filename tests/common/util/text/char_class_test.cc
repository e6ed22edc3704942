// Character-class checks: TRUE means the text is bad.
#include "common/util/text/char_class.h"

#include <gtest/gtest.h>

namespace {

using Check = BOOL (*)(const char*, const char*, WORD);

// One call and its expected answer. `further` lists extra characters to accept, with nullptr or an
// empty string adding none, and `n` counts bytes, not characters.
struct Case {
  const char* name;
  Check check;
  const char* text;
  const char* further;
  WORD n;
  BOOL bad;
};

// Half-width kana take one byte and kanji two, so "ｰ漢*a-" has n = 6. Bytes after n are not judged:
// "12ab" passes as digits with n = 2. A text that ends before n is bad, and so is n = 0. A
// two-byte character that starts at the last position is accepted although its second byte lies
// beyond n, as in "a漢" with n = 2, but a lead byte followed by the closing NUL is refused.
const Case kCases[] = {
    {"digits", NumCheck, "1234", nullptr, 4, FALSE},
    {"shorter than n", NumCheck, "1234", nullptr, 5, TRUE},
    {"hyphen", NumCheck, "12-4", nullptr, 4, TRUE},
    {"hyphen allowed", NumCheck, "12-4", "-", 4, FALSE},
    {"judged on n bytes", NumCheck, "12ab", nullptr, 2, FALSE},
    {"n 0", NumCheck, "1", nullptr, 0, TRUE},
    {"empty", NumCheck, "", nullptr, 0, TRUE},
    {"empty ank", AnkCheck, "", "", 3, TRUE},
    {"upper", AlpUpperCheck, "ABZ", nullptr, 3, FALSE},
    {"upper refuses lower", AlpUpperCheck, "AbZ", nullptr, 3, TRUE},
    {"all letters", AlpAllCheck, "AbZ", nullptr, 3, FALSE},
    {"all letters refuse digit", AlpAllCheck, "Ab1", nullptr, 3, TRUE},
    {"anm", AnmCheck, "A1Z9", nullptr, 4, FALSE},
    {"anm refuses lower", AnmCheck, "A1z9", nullptr, 4, TRUE},
    {"ank voiced kana", AnkCheck, "ｶﾞｯ=", nullptr, 4, FALSE},
    {"ank refuses small u", AnkCheck, "ｱｩ", nullptr, 2, TRUE},
    {"ank refuses long vowel", AnkCheck, "ｱｰ", nullptr, 2, TRUE},
    {"ank refuses lower", AnkCheck, "ｱa", nullptr, 2, TRUE},
    {"ank refuses kanji", AnkCheck, "漢", nullptr, 2, TRUE},
    {"ank refuses wo", AnkCheck, "ｦ", nullptr, 1, TRUE},
    {"ank further", AnkCheck, "ｱｰ", "ｰ", 2, FALSE},
    {"cha", ChaCheck, "ｰ漢*a-", nullptr, 6, FALSE},
    {"cha refuses small u", ChaCheck, "ｩ", nullptr, 1, TRUE},
    {"cha refuses blank", ChaCheck, "a b", nullptr, 3, TRUE},
    {"cha pair at the last position", ChaCheck, "a漢", nullptr, 2, FALSE},
    {"cha any second byte", ChaCheck, "\x88\x20", nullptr, 2, FALSE},
    {"cha lone lead inside n", ChaCheck, "a\x88", nullptr, 3, TRUE},
    {"blank refused", AnmCheck, "A B", nullptr, 3, TRUE},
    {"blank allowed", AnmCheck, "A B", " ", 3, FALSE},
};

TEST(CharClass, AnswersTrueForBadTexts) {
  // The case name is added to a failure message because the loop would otherwise not show which
  // row failed.
  for (const auto& c : kCases) EXPECT_EQ(c.check(c.text, c.further, c.n), c.bad) << c.name;
}

}  // namespace
