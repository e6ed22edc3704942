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

}  // namespace
