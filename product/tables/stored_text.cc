// Stored texts of the product's tables, built on YORB32's width conversion
// and scrambler.
#include "product/tables/stored_text.h"

#include <cstring>
#include <vector>

#include "common/util/text/stored_text.h"
#include "common/util/text/width.h"
#include "product/tables/sjis.h"

namespace tables {
namespace {

// Replaces every first byte of a double-byte character that has no valid
// second byte behind it (within `len`) by `with`.
void replace_broken_leads(char* text, size_t len, char with) {
  for (size_t i = 0; i < len; ++i) {
    if (!is_lead_byte(text[i])) continue;
    if (i + 1 < len && is_trail_byte(text[i + 1])) {
      ++i;
    } else {
      text[i] = with;
    }
  }
}

// The text as the field holds it, read up to its NUL or `limit` bytes, with
// every malformed double-byte character replaced by "?".
std::string well_formed(const char* text, size_t limit) {
  std::string raw(text, strnlen(text, limit));
  replace_broken_leads(raw.data(), raw.size(), '?');
  return raw;
}

// Scrambles `plain` into a new string of the same length.
std::string scrambled(const std::string& plain) {
  std::vector<char> out(plain.size() + 1);
  Codeing(plain.c_str(), out.data());
  return std::string(out.data(), plain.size());
}

// Unscrambles `text` into `out` (reused from call to call: rows are read
// one text after another).
const char* unscrambled(const char* text, std::vector<char>& out) {
  size_t len = std::strlen(text);
  // A few zero bytes behind the text keep the rebuild from reading on.
  out.assign(len + 4, '\0');
  Decodeing(text, out.data());
  return out.data();
}

}  // namespace

std::string stored_value(const char* text, size_t limit, unsigned n) {
  std::string raw = well_formed(text, limit);
  std::vector<char> wide(2 * raw.size() + 1, '\0');
  std::memcpy(wide.data(), raw.data(), raw.size());
  SbcsDbcsMix(wide.data());
  std::string full(wide.data());
  while (full.size() < 2u * n) full += "\x81\x40";  // full-width blank
  return scrambled(full);
}

std::string stored_map(const char* text, size_t limit) {
  std::string map = well_formed(text, limit);
  KanaCoding(map.data());
  return scrambled(map);
}

bool restore_text(const char* value, const char* partner, char* field, unsigned n) {
  if (!partner) return false;
  thread_local std::vector<char> full_buffer, map_buffer;
  const char* full = unscrambled(value, full_buffer);
  const char* map = unscrambled(partner, map_buffer);
  // The map comes back padded to n characters; it never needs more room
  // than the field has.
  size_t map_len = strnlen(map, n);
  std::memcpy(field, map, map_len);
  field[map_len] = '\0';
  KanaDecoding(full, field);
  // Where the field's room ran out in the middle of a character, the lone
  // first byte becomes a blank, so that a text read back is well-formed.
  replace_broken_leads(field, std::strlen(field), ' ');
  return true;
}

}  // namespace tables
