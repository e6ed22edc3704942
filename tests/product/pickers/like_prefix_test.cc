#include "product/pickers/like_prefix.h"

#include <gtest/gtest.h>

namespace {

TEST(LikePrefixTest, SpecialBytesAreData) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"abc", "abc"},
      {"a'b", "a''b"},
      {"a\\b", "a\\\\b"},
      {"50%", "50\\%"},
      {"a_b", "a\\_b"},
      {"'; DROP TABLE f030; --", "''; DROP TABLE f030; --"},
      {"ソ表", "ソ表"},        // trail bytes 0x5C stay as they are
      {"ソ%ポ_", "ソ\\%ポ\\_"},  // ポ's trail 0x7C too
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(pickers::like_literal(c.in), c.out) << c.in;
}

// The picker widens and scrambles every prefix before it reaches its
// condition, so no single-byte quote, backslash or wildcard arrives there
// from the dialog; the condition is driven here with them directly.
TEST(LikePrefixTest, KanaConditionKeepsItsPrefixData) {
  EXPECT_EQ(pickers::kana_prefix_condition("f03003", "ｱ'%_\\ｲ"), "f03003 LIKE 'ｱ''\\%\\_\\\\ｲ%'");
  EXPECT_EQ(pickers::kana_prefix_condition("f02004", ""), "f02004 LIKE '%'");
  EXPECT_EQ(pickers::kana_prefix_condition("f02004", "ソ表"), "f02004 LIKE 'ソ表%'");
}

}  // namespace
