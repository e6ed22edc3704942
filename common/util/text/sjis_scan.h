// The one character-by-character walk over Shift-JIS (code page 932) text.
// Every search for an ASCII byte, every cut and every conversion steps
// through it, so that a trail byte (ソ 0x83 0x5C, ポ 0x83 0x7C) is never
// taken for a delimiter or a character of its own.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/codepage/sjis.h"

namespace yorb::text {

// The platform's own lead-byte test and walk; the text kernel adds to them.
constexpr bool is_lead_byte(unsigned char c) { return platform::codepage::is_lead_byte(c); }
constexpr bool is_lead_byte(char c) { return is_lead_byte(static_cast<unsigned char>(c)); }

// Trail bytes of well-formed double-byte characters: 0x40-0x7E, 0x80-0xFC.
constexpr bool is_trail_byte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Half-width katakana and their punctuation, 0xA1-0xDF: single bytes.
constexpr bool is_half_width_kana(unsigned char c) { return c >= 0xA1 && c <= 0xDF; }

// Bytes of the character that starts at `pos`: 2 for a lead byte with a byte
// behind it inside the text, else 1 (a lead byte that ends the text stands
// alone).
inline size_t char_width(std::string_view text, size_t pos) { return platform::codepage::char_length(text, pos); }

// Steps through a text from its first byte, one character at a time.
class SjisScanner {
 public:
  explicit SjisScanner(std::string_view text, size_t pos = 0) : m_text(text), m_pos(pos) {}

  bool done() const { return m_pos >= m_text.size(); }
  size_t pos() const { return m_pos; }
  size_t width() const { return char_width(m_text, m_pos); }
  bool is_double() const { return width() == 2; }
  unsigned char first() const { return static_cast<unsigned char>(m_text[m_pos]); }
  // The second byte of a double-byte character.
  unsigned char second() const { return static_cast<unsigned char>(m_text[m_pos + 1]); }
  std::string_view current() const { return m_text.substr(m_pos, width()); }
  void next() { m_pos += width(); }

 private:
  std::string_view m_text;
  size_t m_pos;
};

// True when `pos` (at most the text's size) is where a character starts or
// where the text ends.
bool is_char_boundary(std::string_view text, size_t pos);

// The last character boundary at or before `n` (n at most the text's size):
// n itself, or n - 1 when a double-byte character starts there.
size_t boundary_at_or_before(std::string_view text, size_t n);

// Position of the first single-byte character equal to `c` at or after the
// boundary `from`, or npos. Bytes of double-byte characters never match.
inline size_t find_single_byte(std::string_view text, char c, size_t from = 0) {
  return platform::codepage::find_char(text, c, from);
}

// Position of the first occurrence of `needle` at or after the boundary
// `from` that begins and ends on character boundaries, or npos. An empty
// needle is never found.
size_t find_chars(std::string_view text, std::string_view needle, size_t from = 0);

// Replaces every whole-character occurrence of `from` by `to`, scanning left
// to right and never inside a replacement; returns the number replaced.
size_t replace_chars(std::string& text, std::string_view from, std::string_view to);

// Copies `text` with its terminator into `out`, which may overlap it.
void copy_out(std::string_view text, char* out);

// Length of a caller's text; a null pointer reads as an empty text.
inline std::string_view view_of(const char* text) { return text ? std::string_view(text) : std::string_view(); }

}  // namespace yorb::text
