// Stored-text coding: the byte scrambler, the width map and the rebuilding
// of a text from its full-width form and its map.
#include "common/util/text/stored_text.h"

#include <array>
#include <cstring>

#include "common/util/text/sjis_scan.h"
#include "common/util/text/stored_text_ops.h"
#include "common/util/text/trim_cut_ops.h"
#include "common/util/text/width_ops.h"
#include "shared/stored_text_coding.h"

namespace yorb::text {
namespace {

using ByteMap = std::array<unsigned char, 256>;

// Trail bytes move through the 188 trail-byte values (0x7F skipped, wrapping
// at the end), so a scrambled trail byte is again a trail byte; other bytes
// move as plain values.
constexpr ByteMap make_byte_map(int step) {
  ByteMap map{};
  for (int b = 0; b < 256; ++b) {
    if (is_trail_byte(static_cast<unsigned char>(b))) {
      int index = b < 0x7F ? b - 0x40 : b - 0x41;
      index = ((index + step) % 188 + 188) % 188;
      map[b] = static_cast<unsigned char>(index < 0x3F ? index + 0x40 : index + 0x41);
    } else {
      map[b] = static_cast<unsigned char>((b + step) & 0xFF);
    }
  }
  return map;
}

constexpr ByteMap kScramble = make_byte_map(StoredTextScrambleStep);
constexpr ByteMap kUnscramble = make_byte_map(-StoredTextScrambleStep);

void map_bytes(char* text, size_t len, const ByteMap& map) {
  for (size_t pos = 0; pos < len; ++pos) {
    if (is_lead_byte(text[pos]) && ++pos == len) break;  // a lead byte that ends the text stays
    text[pos] = static_cast<char>(map[static_cast<unsigned char>(text[pos])]);
  }
}

// Codeing's walk fused with the copy: one pass, reading up to the NUL. Each
// byte is read before its place in `out` is written, so `out` may be `text`.
void map_copy(const char* text, char* out, const ByteMap& map) {
  size_t pos = 0;
  for (unsigned char c; (c = static_cast<unsigned char>(text[pos])) != 0; ++pos) {
    if (is_lead_byte(c)) {
      out[pos] = static_cast<char>(c);
      if ((c = static_cast<unsigned char>(text[++pos])) == 0) break;  // a lead byte that ends the text stays
    }
    out[pos] = static_cast<char>(map[c]);
  }
  out[pos] = '\0';
}

void width_map(char* text) {
  size_t len = std::strlen(text);
  for (size_t pos = 0; pos < len;) {
    if (pos + 1 < len && is_lead_byte(text[pos])) {
      text[pos++] = '0';
      text[pos++] = '0';
    } else {
      text[pos++] = '1';
    }
  }
}

void rebuild(const char* full, char* map) {
  size_t map_len = std::strlen(map);
  size_t full_len = std::strlen(full);
  size_t pos = 0;
  for (size_t f = 0; pos < map_len && f < full_len; f += 2) {
    auto c1 = static_cast<unsigned char>(full[f]);
    auto c2 = f + 1 < full_len ? static_cast<unsigned char>(full[f + 1]) : 0;
    if (map[pos] == '1') {
      map[pos++] = static_cast<char>(narrow_first_byte(c1, c2));
    } else if (pos + 1 < map_len && c2 != 0) {
      map[pos++] = static_cast<char>(c1);
      map[pos++] = static_cast<char>(c2);
    } else {
      // One byte of room left (or of text): a character that has a
      // single-byte form gives it, any other a blank.
      unsigned char single = is_lead_byte(c1) ? narrow_char(c1, c2) : c1;
      map[pos++] = single ? static_cast<char>(single) : ' ';
    }
  }
  map[pos] = '\0';
}

// In place: the result is never longer than the text, and each character
// is read whole before anything is written over it.
void arrange_row(char* text) {
  const std::string_view in(text);
  size_t out = 0;
  for (size_t pos = 0; pos < in.size();) {
    const size_t width = char_width(in, pos);
    const char c1 = in[pos], c2 = width == 2 ? in[pos + 1] : '\0';
    pos += width;
    if (width == 2) {
      text[out++] = c1;
      text[out++] = c2;
    } else if (c1 == '}') {
      text[out++] = ',';
    } else if (c1 != '{' && c1 != '"') {
      text[out++] = c1;
    }
  }
  text[out] = '\0';
}

}  // namespace

void scramble(char* text, size_t len) { map_bytes(text, len, kScramble); }
void unscramble(char* text, size_t len) { map_bytes(text, len, kUnscramble); }

void pad_full_width(std::string& text, size_t bytes) {
  while (text.size() + 2 <= bytes) text += "\x81\x40";
  if (text.size() < bytes) text += ' ';
}

std::string stored_value(std::string_view text, size_t chars) {
  std::string out = widen_mix(text);
  pad_full_width(out, 2 * chars);
  scramble(out.data(), out.size());
  return out;
}

}  // namespace yorb::text

namespace yt = yorb::text;

void Codeing(const char* text, char* out) {
  if (!out) return;
  yt::map_copy(text ? text : "", out, yt::kScramble);
}

void Decodeing(const char* text, char* out) {
  if (!out) return;
  yt::map_copy(text ? text : "", out, yt::kUnscramble);
}

void KanaCoding(char* text) {
  if (text) yt::width_map(text);
}

void KanaDecoding(const char* full, char* map) {
  if (full && map) yt::rebuild(full, map);
}

char* CharGene(const char* name, char* out, BYTE width) {
  if (!out) return out;
  std::string_view in = yt::view_of(name);
  std::string cut = in.size() > width ? yt::chara_cut(in, width) : std::string(in);
  std::string stored = yt::widen_mix(cut);
  yt::pad_full_width(stored, 2 * size_t{width});
  yt::scramble(stored.data(), stored.size());
  yt::copy_out(stored, out);
  return out;
}

void RowArrange(char* text) {
  if (text) yt::arrange_row(text);
}
