// The walks of the stored-text coding, header-only so that a module which
// reads stored texts by the thousand (the product's row conversion) walks
// them with the same code as YORB32's Decodeing and KanaDecoding, without a
// call and a buffer per step.
#pragma once
#include <array>
#include <cstddef>

#include "common/util/text/cp932_tables.h"
#include "common/util/text/sjis_scan.h"
#include "shared/stored_text_coding.h"

namespace yorb::text {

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

inline constexpr ByteMap kScramble = make_byte_map(StoredTextScrambleStep);
inline constexpr ByteMap kUnscramble = make_byte_map(-StoredTextScrambleStep);

// Codeing's rule for one byte of a walk from the text's start: a lead byte
// where a character starts is kept, the byte after it is mapped whatever it
// is, every other byte is mapped.
class ByteStep {
 public:
  unsigned char operator()(unsigned char c, const ByteMap& map) {
    if (!m_after_lead && is_lead_byte(c)) {
      m_after_lead = true;
      return c;
    }
    m_after_lead = false;
    return map[c];
  }

 private:
  bool m_after_lead = false;
};

// ByteStep's unscrambling read off two tables: what a byte gives where a
// character starts and after a lead byte (0 for the NUL, which ends a text).
struct StepTables {
  ByteMap at_start{}, after_lead{};
  std::array<bool, 256> lead{};
};
constexpr StepTables make_step_tables(const ByteMap& map) {
  StepTables t;
  for (int b = 1; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    t.lead[b] = is_lead_byte(c);
    t.after_lead[b] = map[b];
    t.at_start[b] = t.lead[b] ? c : map[b];
  }
  return t;
}
inline constexpr StepTables kUnscrambleSteps = make_step_tables(kUnscramble);

// The bytes of a text as Decodeing gives them, one at a time, read from at
// most `limit` bytes of the scrambled text: 0 from its end (its NUL, the
// limit, or the first NUL unscrambling gives) on.
class UnscrambledBytes {
 public:
  UnscrambledBytes(const char* text, size_t limit)
      : m_at(reinterpret_cast<const unsigned char*>(text)), m_stop(m_at + limit) {}

  unsigned char next() {
    if (m_at == m_stop) return 0;
    const unsigned char c = *m_at;
    const unsigned char out = m_after_lead ? kUnscrambleSteps.after_lead[c] : kUnscrambleSteps.at_start[c];
    m_after_lead = !m_after_lead && kUnscrambleSteps.lead[c];
    if (out == 0) {
      m_stop = m_at;
      return 0;
    }
    ++m_at;
    return out;
  }

  // The next two bytes (c2 is 0 where the text ended after c1): a lead byte
  // and the byte after it, the usual step of a stored text, at once.
  void next_two(unsigned char& c1, unsigned char& c2) {
    if (!m_after_lead && m_stop - m_at >= 2 && kUnscrambleSteps.lead[m_at[0]]) {
      const unsigned char second = kUnscrambleSteps.after_lead[m_at[1]];
      if (second != 0) {
        c1 = m_at[0];
        c2 = second;
        m_at += 2;
        return;
      }
    }
    c1 = next();
    c2 = c1 ? next() : 0;
  }

 private:

  const unsigned char* m_at;
  const unsigned char* m_stop;
  bool m_after_lead = false;
};

// The bytes of a plain text up to its NUL, then 0.
class PlainBytes {
 public:
  explicit PlainBytes(const char* text) : m_at(reinterpret_cast<const unsigned char*>(text)) {}
  unsigned char next() {
    unsigned char c = *m_at;
    if (c) ++m_at;
    return c;
  }
  void next_two(unsigned char& c1, unsigned char& c2) {
    c1 = next();
    c2 = c1 ? next() : 0;
  }

 private:
  const unsigned char* m_at;
};

// What a rebuilt text holds for a two-byte character (c1, c2; c2 is 0 when
// the text ended after c1): `first`, where the map asks for one byte, the
// single byte of a character that has one (a voiced kana its syllable),
// else c1; `last`, where only one byte of room is left, the single byte or
// a blank. Characters outside the narrowing rows have no single byte.
struct Narrowing {
  unsigned char first[cp932::kNarrowRows][256];
  unsigned char last[cp932::kNarrowRows][256];

  unsigned char first_of(unsigned char c1, unsigned char c2) const {
    const unsigned row = c1 - unsigned{cp932::kNarrowFirstLead};
    return row < cp932::kNarrowRows ? first[row][c2] : c1;
  }
  unsigned char last_of(unsigned char c1, unsigned char c2) const {
    const unsigned row = c1 - unsigned{cp932::kNarrowFirstLead};
    if (row < cp932::kNarrowRows) return last[row][c2];
    return is_lead_byte(c1) ? ' ' : c1;
  }
};

// A rebuilt text's length, and how far from its start it is made of whole
// characters only (single bytes that are no lead byte, and lead bytes with
// a valid second byte), as the walk wrote them.
struct Rebuilt {
  size_t length;
  size_t whole;
};

// KanaDecoding's walk: rebuilds at `out` the text that the width map `map`
// and the full-width bytes `full` give (two per step of the map); where
// `full` runs out first, the rest of the map follows the rebuilt text's NUL
// as the map held it (`out` may be where the map is).
// The two walks are taken by value: kept in registers, not reread after
// every byte written through `out`.
template <class Full, class Map>
Rebuilt rebuild_walk(Full full, Map map, char* out, const Narrowing& narrowing) {
  size_t pos = 0, whole = 0;
  unsigned char m = map.next();  // the map's byte at pos
  while (m != 0) {
    unsigned char c1, c2;
    full.next_two(c1, c2);
    if (c1 == 0) break;
    if (m == '1') {
      const unsigned char b = narrowing.first_of(c1, c2);
      if (whole == pos && !is_lead_byte(b)) whole = pos + 1;
      out[pos++] = static_cast<char>(b);
      m = map.next();
      continue;
    }
    const unsigned char m2 = map.next();
    if (m2 != 0 && c2 != 0) {
      if (whole == pos) {
        if (!is_lead_byte(c1))
          whole = is_lead_byte(c2) ? pos + 1 : pos + 2;
        else if (is_trail_byte(c2))
          whole = pos + 2;
      }
      out[pos++] = static_cast<char>(c1);
      out[pos++] = static_cast<char>(c2);
      m = map.next();
    } else {
      // One byte of room left (or of text).
      const unsigned char b = narrowing.last_of(c1, c2);
      if (whole == pos && !is_lead_byte(b)) whole = pos + 1;
      out[pos++] = static_cast<char>(b);
      m = m2;
    }
  }
  out[pos] = '\0';
  if (m != 0) {
    size_t rest = pos + 1;
    for (unsigned char c; (c = map.next()) != 0;) out[rest++] = static_cast<char>(c);
    out[rest] = '\0';
  }
  return {pos, whole};
}

}  // namespace yorb::text
