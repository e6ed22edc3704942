// Field formatting of the transfer records.
#include "common/comm/zengin_fields.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/util/number/number_text.h"
#include "common/util/runtime/bounded_copy.h"

namespace yorb::comm {

// strnlen stops at the slot's end, so a completely filled slot needs no NUL. The cut may keep a
// byte less than `width` to spare a two-byte character, and the blanks fill that gap.
void RecordWriter::text(const char* slot, size_t slot_size, size_t width) {
  std::string_view stored(slot, ::strnlen(slot, slot_size));
  std::string_view kept = runtime::cut_to(stored, width);
  std::memcpy(m_record + m_at, kept.data(), kept.size());
  std::memset(m_record + m_at + kept.size(), ' ', width - kept.size());
  m_at += width;
}

void RecordWriter::blanks(size_t width) {
  std::memset(m_record + m_at, ' ', width);
  m_at += width;
}

// The record's end is not checked here, so the caller's widths must add up to no more than the
// record.
void RecordWriter::literal(std::string_view bytes) {
  std::memcpy(m_record + m_at, bytes.data(), bytes.size());
  m_at += bytes.size();
}

bool RecordWriter::digits(uint64_t value, size_t width) {
  char* out = m_record + m_at;
  for (size_t i = width; i-- > 0;) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  // Digits are set from the right, so what remains is the part that did not fit: 42 in width 5
  // gives "00042", while 1234 in width 3 leaves 1 and is refused with the position unmoved.
  if (value != 0) return false;
  m_at += width;
  return true;
}

// NaN, infinity and negatives go first, because casting them to an unsigned integer is undefined.
bool RecordWriter::whole(double value, size_t width) {
  if (!std::isfinite(value) || value < 0) return false;
  if (value == std::floor(value)) {
    // Whole numbers up to 2^53 print exactly as their integer.
    if (value >= 9007199254740992.0) return false;
    return digits(static_cast<uint64_t>(value), width);
  }
  char text[64];
  int n = std::snprintf(text, sizeof text, "%0*.0f", static_cast<int>(width), value);
  // Rounding can add a digit: 999.5 in width 3 prints as "1000", four characters, and is refused.
  if (n != static_cast<int>(width)) return false;
  literal(std::string_view(text, width));
  return true;
}

std::string_view field_at(const char* record, size_t first, size_t width) {
  return std::string_view(record + first - 1, width);
}

// Up to 15 digits stay below 2^53, so the integer sum converts to double exactly. Wider fields, or
// ones with another byte, go through StrToDbl, which needs the NUL-ended copy.
double number_at(const char* record, size_t first, size_t width) {
  std::string_view field = field_at(record, first, width);
  uint64_t value = 0;
  bool plain = true;
  for (char c : field) {
    if (c < '0' || c > '9') {
      plain = false;
      break;
    }
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  // Plain digit fields (all of a sound file) read the same without the
  // general reader.
  if (plain && width <= 15) return static_cast<double>(value);
  char text[kZenginRecordSize + 1];
  std::memcpy(text, field.data(), field.size());
  text[field.size()] = '\0';
  return StrToDbl(text);
}

uint32_t unsigned_at(const char* record, size_t first, size_t width, uint32_t max) {
  double value = std::trunc(number_at(record, first, width));
  // Tested before the cast, which is undefined out of range. The negated comparison catches NaN as
  // well.
  if (!(value >= 0) || value > static_cast<double>(max)) return 0;
  return static_cast<uint32_t>(value);
}

void copy_text_at(const char* record, size_t first, size_t width, char* slot) {
  std::memcpy(slot, record + first - 1, width);
  slot[width] = '\0';
}

}  // namespace yorb::comm
