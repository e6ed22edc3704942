// Stored texts of the product's tables, built on YORB32's width conversion
// and scrambler.
#include "product/tables/stored_text.h"

#include <array>
#include <cstring>
#include <vector>

#include "common/util/text/stored_cells.h"
#include "common/util/text/stored_codes.h"
#include "common/util/text/stored_text.h"
#include "common/util/text/stored_text_walk.h"
#include "common/util/text/width.h"
#include "product/tables/sjis.h"

namespace tables {
namespace {

// Replaces every first byte of a double-byte character that has no valid
// second byte behind it (within `len`) by `with`.
void replace_broken_leads(char* text, size_t len, char with) {
  for (size_t i = 0; i < len; ++i) {
    if (static_cast<unsigned char>(text[i]) < 0x81 || !is_lead_byte(text[i])) continue;
    if (i + 1 < len && is_trail_byte(text[i + 1])) {
      ++i;
    } else {
      text[i] = with;
    }
  }
}

// Appends the text as the field holds it, read up to its NUL or `limit`
// bytes, with every malformed double-byte character replaced by "?", and
// `room` more bytes (NUL-filled) for the caller to work in; returns where
// the text starts.
size_t append_well_formed(std::string& out, const char* text, size_t limit, size_t room) {
  const size_t at = out.size();
  const size_t len = strnlen(text, limit);
  out.resize(at + len + room, '\0');
  std::memcpy(out.data() + at, text, len);
  replace_broken_leads(out.data() + at, len, '?');
  return at;
}

// The rebuild's narrowing, read once off KanaDecoding itself: the
// character (c1, c2) rebuilt where its map asks for one byte, and where only
// one byte of room is left.
const yorb::text::Narrowing& narrowing() {
  static const yorb::text::Narrowing table = [] {
    yorb::text::Narrowing t{};
    for (int row = 0; row < yorb::text::cp932::kNarrowRows; ++row) {
      for (int c2 = 0; c2 < 256; ++c2) {
        const char full[3] = {static_cast<char>(yorb::text::cp932::kNarrowFirstLead + row), static_cast<char>(c2), 0};
        char one[2] = "1", last[2] = "0";
        KanaDecoding(full, one);
        KanaDecoding(full, last);
        t.first[row][c2] = static_cast<unsigned char>(one[0]);
        t.last[row][c2] = static_cast<unsigned char>(last[0]);
      }
    }
    return t;
  }();
  return table;
}

// Where each double-byte character of a stored text is carried, looked up
// in one step: a lead byte all of whose pairs the server keeps as they are
// needs no more; the few others have a row of the carried code (0: none)
// for each second byte.
struct CarryTable {
  uint8_t row_of[256] = {};  // 0: every pair carried as it stands
  std::vector<std::array<uint16_t, 256>> rows{1};
};

const CarryTable& carry_table() {
  static const CarryTable table = [] {
    CarryTable t;
    for (unsigned lead = 0; lead < 256; ++lead) {
      if (!yorb::text::is_lead_byte(static_cast<unsigned char>(lead))) continue;
      std::array<uint16_t, 256> row{};
      bool same = true;
      for (unsigned trail = 0; trail < 256; ++trail) {
        const auto code = static_cast<uint16_t>(lead << 8 | trail);
        row[trail] = yorb::text::carried_code(code);
        same = same && row[trail] == code;
      }
      if (same) continue;
      t.row_of[lead] = static_cast<uint8_t>(t.rows.size());
      t.rows.push_back(row);
    }
    return t;
  }();
  return table;
}

// yorb::text::carry_codes with one look-up per character.
size_t carry_codes(char* text, size_t len) {
  const CarryTable& t = carry_table();
  for (size_t at = 0; at < len; ++at) {
    const auto c1 = static_cast<unsigned char>(text[at]);
    if (!yorb::text::is_lead_byte(c1) || at + 1 >= len) continue;
    if (const uint8_t row = t.row_of[c1]) {
      const uint16_t carried = t.rows[row][static_cast<unsigned char>(text[at + 1])];
      if (carried == 0) return at;
      text[at] = static_cast<char>(carried >> 8);
      text[at + 1] = static_cast<char>(carried & 0xFF);
    }
    ++at;
  }
  return len;
}

}  // namespace

// Widens the `len` well-formed bytes at `at` (the end of `out`) in place as
// stored texts hold them: SbcsDbcsMix over each run of characters, and a
// byte without a full-width form, which would end SbcsDbcsMix's result, as
// its cell, so that the rest of the text is kept.
void widen_stored(std::string& out, size_t at, size_t len) {
  thread_local std::string plain;
  plain.assign(out, at, len);
  out.resize(at);
  size_t run = 0;
  for (size_t i = 0; i <= len; ++i) {
    const auto c = static_cast<unsigned char>(i < len ? plain[i] : 0);
    if (i < len && is_lead_byte(static_cast<char>(c)) && i + 1 < len) {
      ++i;
      continue;
    }
    if (i < len && !yorb::text::has_no_full_width(c)) continue;
    // Widening at most doubles the run; its NUL needs one byte more.
    const size_t start = out.size();
    out.append(plain, run, i - run);
    out.resize(start + 2 * (i - run) + 1, '\0');
    SbcsDbcsMix(out.data() + start);
    out.resize(start + std::strlen(out.data() + start));
    if (i < len) {
      const uint16_t cell = yorb::text::stored_cell(c);
      out += static_cast<char>(cell >> 8);
      out += static_cast<char>(cell & 0xFF);
    }
    run = i + 1;
  }
}

uint16_t append_stored_value(std::string& out, const char* text, size_t limit, unsigned n) {
  const size_t at = append_well_formed(out, text, limit, 0);
  widen_stored(out, at, out.size() - at);
  size_t end = out.size();
  // Every character under a code whose scrambled form the server keeps.
  const size_t refused = at + carry_codes(out.data() + at, end - at);
  if (refused != end) {
    const auto code = static_cast<uint16_t>(static_cast<unsigned char>(out[refused]) << 8 |
                                            static_cast<unsigned char>(out[refused + 1]));
    out.resize(at);
    return code;
  }
  out.resize(end);
  while (end - at < 2u * n) {
    out += "\x81\x40";  // full-width blank
    end += 2;
  }
  out += '\0';  // Codeing reads up to the NUL
  Codeing(out.data() + at, out.data() + at);
  out.resize(end);
  return 0;
}

void append_stored_map(std::string& out, const char* text, size_t limit) {
  const size_t at = append_well_formed(out, text, limit, 1);
  const size_t end = out.size() - 1;
  KanaCoding(out.data() + at);
  Codeing(out.data() + at, out.data() + at);
  out.resize(end);
}

std::optional<std::string> stored_value(const char* text, size_t limit, unsigned n) {
  std::string out;
  if (append_stored_value(out, text, limit, n) != 0) return std::nullopt;
  return out;
}

std::string stored_map(const char* text, size_t limit) {
  std::string out;
  append_stored_map(out, text, limit);
  return out;
}

bool restore_text(const char* value, const char* partner, char* field, unsigned n) {
  if (!partner) return false;
  // Both unscrambled as they are read. The map comes back padded to n
  // characters; it never needs more room than the field has, and takes at
  // most two bytes of the text per byte.
  const yorb::text::Rebuilt text =
      yorb::text::rebuild_walk(yorb::text::UnscrambledBytes(value ? value : "", 2 * size_t{n}),
                               yorb::text::UnscrambledBytes(partner, n), field, narrowing());
  // Where the field's room ran out in the middle of a character, the lone
  // first byte becomes a blank, so that a text read back is well-formed;
  // the part the walk wrote as whole characters needs no look.
  replace_broken_leads(field + text.whole, text.length - text.whole, ' ');
  return true;
}

}  // namespace tables
