// Stored-text coding: the byte scrambler, the width map and the rebuilding
// of a text from its full-width form and its map.
#include "common/util/text/stored_text.h"

#include <array>
#include <cstring>

#include "common/util/text/sjis_scan.h"
#include "common/util/text/stored_codes.h"
#include "common/util/text/stored_text_ops.h"
#include "common/util/text/stored_text_walk.h"
#include "common/util/text/trim_cut_ops.h"
#include "common/util/text/width_ops.h"

namespace yorb::text {
namespace {

void map_bytes(char* text, size_t len, const ByteMap& map) {
  ByteStep step;
  for (size_t pos = 0; pos < len; ++pos)
    text[pos] = static_cast<char>(step(static_cast<unsigned char>(text[pos]), map));
}

// Codeing's walk fused with the copy: one pass, reading up to the NUL. Each
// byte is read before its place in `out` is written, so `out` may be `text`.
void map_copy(const char* text, char* out, const ByteMap& map) {
  ByteStep step;
  size_t pos = 0;
  for (unsigned char c; (c = static_cast<unsigned char>(text[pos])) != 0; ++pos)
    out[pos] = static_cast<char>(step(c, map));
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

// The narrowing of the rebuild, read off the width tables once.
const Narrowing& narrowing() {
  static const Narrowing table = [] {
    Narrowing t{};
    for (int row = 0; row < cp932::kNarrowRows; ++row) {
      const auto c1 = static_cast<unsigned char>(cp932::kNarrowFirstLead + row);
      for (int c2 = 0; c2 < 256; ++c2) {
        const auto trail = static_cast<unsigned char>(c2);
        t.first[row][c2] = narrow_first_byte(c1, trail);
        const unsigned char single = narrow_char(c1, trail);
        t.last[row][c2] = single ? single : ' ';
      }
    }
    return t;
  }();
  return table;
}

void rebuild(const char* full, char* map) {
  rebuild_walk(PlainBytes(full), PlainBytes(map), map, narrowing());
}

// In place: the result is never longer than the text, and each character
// is read whole before anything is written over it.
void arrange_row(char* text) {
  // What each byte does, one look-up per character.
  enum : unsigned char { kCopy, kLead, kComma, kDrop, kEnd };
  static constexpr auto kKind = [] {
    std::array<unsigned char, 256> kind{};
    for (int b = 0; b < 256; ++b) kind[b] = is_lead_byte(static_cast<unsigned char>(b)) ? kLead : kCopy;
    kind[0] = kEnd;
    kind['}'] = kComma;
    kind['{'] = kDrop;
    kind['"'] = kDrop;
    return kind;
  }();
  const char* in = text;
  char* out = text;
  for (;;) {
    const char c = *in++;
    const unsigned char kind = kKind[static_cast<unsigned char>(c)];
    if (kind == kCopy) {
      *out++ = c;
    } else if (kind == kLead) {
      // A double-byte character; a lead byte that ends the text stands alone.
      *out++ = c;
      if (*in != '\0') *out++ = *in++;
    } else if (kind == kComma) {
      *out++ = ',';
    } else if (kind == kEnd) {
      *out = '\0';
      return;
    }
  }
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
  // Under the codes the database gives back; a character that no code
  // carries keeps its own (CharGene reports nothing).
  for (size_t at = 0; at < stored.size(); at += 2) at += yt::carry_codes(stored.data() + at, stored.size() - at);
  yt::pad_full_width(stored, 2 * size_t{width});
  yt::scramble(stored.data(), stored.size());
  yt::copy_out(stored, out);
  return out;
}

void RowArrange(char* text) {
  if (text) yt::arrange_row(text);
}
