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

// Unscrambles `text` into `out` (reused from call to call: rows are read
// one text after another).
const char* unscrambled(const char* text, std::vector<char>& out) {
  const size_t len = std::strlen(text);
  if (out.size() < len + 1) out.resize(len + 1);
  Decodeing(text, out.data());
  return out.data();
}

}  // namespace

void append_stored_value(std::string& out, const char* text, size_t limit, unsigned n) {
  const size_t len = strnlen(text, limit);
  // Widening at most doubles the text; its NUL needs one byte more.
  const size_t at = append_well_formed(out, text, limit, len + 1);
  SbcsDbcsMix(out.data() + at);
  size_t end = at + std::strlen(out.data() + at);
  out.resize(end);
  while (end - at < 2u * n) {
    out += "\x81\x40";  // full-width blank
    end += 2;
  }
  out += '\0';  // Codeing reads up to the NUL
  Codeing(out.data() + at, out.data() + at);
  out.resize(end);
}

void append_stored_map(std::string& out, const char* text, size_t limit) {
  const size_t at = append_well_formed(out, text, limit, 1);
  const size_t end = out.size() - 1;
  KanaCoding(out.data() + at);
  Codeing(out.data() + at, out.data() + at);
  out.resize(end);
}

std::string stored_value(const char* text, size_t limit, unsigned n) {
  std::string out;
  append_stored_value(out, text, limit, n);
  return out;
}

std::string stored_map(const char* text, size_t limit) {
  std::string out;
  append_stored_map(out, text, limit);
  return out;
}

bool restore_text(const char* value, const char* partner, char* field, unsigned n) {
  if (!partner) return false;
  thread_local std::vector<char> full_buffer, map_buffer;
  const char* full = unscrambled(value, full_buffer);
  // The map comes back padded to n characters; it never needs more room
  // than the field has. Unscrambling works byte by byte from the start, so
  // only its first n bytes are unscrambled.
  const size_t stored_len = strnlen(partner, n);
  if (map_buffer.size() < stored_len + 1) map_buffer.resize(stored_len + 1);
  char* map = map_buffer.data();
  std::memcpy(map, partner, stored_len);
  map[stored_len] = '\0';
  Decodeing(map, map);
  // An unscrambled byte may be a NUL: the map ends there.
  const size_t map_len = std::strlen(map);
  std::memcpy(field, map, map_len + 1);
  KanaDecoding(full, field);
  // Where the field's room ran out in the middle of a character, the lone
  // first byte becomes a blank, so that a text read back is well-formed.
  replace_broken_leads(field, std::strlen(field), ' ');
  return true;
}

}  // namespace tables
