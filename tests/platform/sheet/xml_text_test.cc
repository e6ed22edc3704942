// The rule for text going into workbook parts: XML 1.0's Char production
// (TAB, LF, CR, U+0020-U+D7FF, U+E000-U+FFFD, U+10000-U+10FFFF) decides
// what stays; everything else, broken UTF-8 included, is left out.
#include <gtest/gtest.h>

#include "platform/sheet/xml_text.h"

namespace {

using platform::sheet::append_xml_escaped;
using platform::sheet::xml_carriable;
using platform::sheet::xml_escaped_size;

struct Case {
  const char* in;
  const char* kept;
};

TEST(XmlText, KeepsWhatXmlCarriesAndLeavesOutTheRest) {
  const Case cases[] = {
      {"a\x01" "b\x1F" "c", "abc"},
      {"\t\n\r", "\t\n\r"},
      {"\x7F", "\x7F"},
      {"\xC3\xA9", "\xC3\xA9"},                  // U+00E9
      {"\xE6\x98\x8E\xE7\xB4\xB0", "\xE6\x98\x8E\xE7\xB4\xB0"},  // two kanji
      {"\xED\x9F\xBF", "\xED\x9F\xBF"},          // U+D7FF
      {"\xED\xA0\x80x", "x"},                    // a surrogate
      {"\xEE\x80\x80", "\xEE\x80\x80"},          // U+E000
      {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},          // U+FFFD
      {"\xEF\xBF\xBE\xEF\xBF\xBF", ""},          // U+FFFE, U+FFFF
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // U+1F600
      {"\xF4\x90\x80\x80", ""},                  // past U+10FFFF
      {"\xC0\xAFz", "z"},                        // overlong
      {"\xE0\x80\xAF", ""},                      // overlong
      {"\xC3(", "("},                            // cut short
      {"\xE6\x98", ""},                          // cut at the end
      {"\x80\xBF", ""},                          // continuation bytes alone
  };
  for (const auto& c : cases) EXPECT_EQ(xml_carriable(c.in), c.kept) << c.in;
}

TEST(XmlText, EscapesMarkupAndCountsWhatItWrites) {
  const Case cases[] = {
      {"<a href=\"x\">&</a>", "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;"},
      {"a\rb", "a&#13;b"},
      {"\x01<\x02", "&lt;"},
      {"]]>", "]]&gt;"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_xml_escaped(out, c.in);
    EXPECT_EQ(out, c.kept) << c.in;
    EXPECT_EQ(xml_escaped_size(c.in), out.size()) << c.in;
  }
}

// The format's escape of a character: written where a text would
// otherwise be read as one, and read back to the text given.
TEST(XmlText, TextsLikeTheCharacterEscapeAreEscapedAndReadBack) {
  const Case cases[] = {
      {"_x000D_", "_x005F_x000D_"},
      // The "_" that ends one piece starts the next.
      {"_x005F_x0041_", "_x005F_x005F_x005F_x0041_"},
      {"a_x0041_b_x00ff_", "a_x005F_x0041_b_x005F_x00ff_"},
      {"_x00_ _x1_", "_x005F_x00_ _x005F_x1_"},
      {"_x_ _x0G00_ x_x000A _X0041_", "_x_ _x0G00_ x_x000A _X0041_"},
      {"plain", "plain"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::sheet::with_char_escapes(c.in), c.kept) << c.in;
    EXPECT_EQ(platform::sheet::without_char_escapes(c.kept), c.in) << c.in;
  }
  EXPECT_EQ(platform::sheet::without_char_escapes("a_x000D_b_x00E9_"), "a\rb\xC3\xA9");
}

}  // namespace
