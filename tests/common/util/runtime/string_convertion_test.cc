/*
 * Checks a printf-style formatter that reads its arguments from an array of pointer-sized words
 * and writes NUL-terminated text into the caller's buffer. The str and num helpers pack a pointer
 * or an int into such a word, and the tests compare the finished bytes, including where long
 * output is cut.
 */
#include "common/util/runtime/string_convertion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

uintptr_t str(const char* s) { return reinterpret_cast<uintptr_t>(s); }
// Widening through intptr_t keeps the sign, so num(-1) sets every bit of the word and %u reads
// back 4294967295.
uintptr_t num(int v) { return static_cast<uintptr_t>(static_cast<intptr_t>(v)); }

TEST(StringConvertionTest, FormatFirstArgumentsSecondOutputLast) {
  const uintptr_t args[] = {7, str("x")};
  char out[kStringConvertionSize];
  StringConvertion("%d-%s", args, out);
  EXPECT_STREQ(out, "7-x");
}

TEST(StringConvertionTest, Conversions) {
  struct Case {
    const char* format;
    std::vector<uintptr_t> args;
    const char* expected;
  };
  // %hd keeps the low 16 bits, so 70000 - 65536 gives 4464. An unknown conversion such as %q is
  // copied through unchanged.
  const Case cases[] = {
      {"%05d|%-5d|%5d", {num(-42), num(3), num(12)}, "-0042|3    |   12"},
      {"%u %lu", {num(-1), 4000000000u}, "4294967295 4000000000"},
      {"%x %X %#x %08X", {255, 255, 255, 0xBEEF}, "ff FF 0xff 0000BEEF"},
      {"%hd %hu", {num(70000), num(-1)}, "4464 65535"},
      {"%c%c", {'O', 'K'}, "OK"},
      {"[%-6s][%6s][%.3s]", {str("ab"), str("ab"), str("abcdef")}, "[ab    ][    ab][abc]"},
      {"%.1s", {str("漢字")}, ""},  // never half a character
      {"%s", {0}, "(null)"},
      {"100%% %q", {}, "100% %q"},
      {"品番%s", {str("ソ表")}, "品番ソ表"},
  };
  for (const auto& c : cases) {
    char out[kStringConvertionSize];
    StringConvertion(c.format, c.args.data(), out);
    EXPECT_STREQ(out, c.expected) << c.format;
  }
}

TEST(StringConvertionTest, OutputIsCutAtTheFormattersLimit) {
  std::string long_text(600, 'a');
  long_text += std::string(600, '\x82');  // lead bytes ...
  for (size_t i = 601; i < long_text.size(); i += 2) long_text[i] = '\xA0';  // ... of あ
  const uintptr_t args[] = {str(long_text.c_str())};
  // The input is 600 + 300 * 2 = 1200 bytes, more than the formatter's limit but longer than this
  // buffer too.
  char out[1024 + 16];
  StringConvertion("%s", args, out);
  const size_t n = std::strlen(out);
  // At most 1,024 bytes with the NUL; 1,023 would split a character.
  EXPECT_EQ(n, 1022u);
  EXPECT_EQ(n % 2, 0u);  // 600 single bytes, then whole two-byte characters only
}

}  // namespace
