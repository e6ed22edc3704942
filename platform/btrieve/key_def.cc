// Key values and their sort forms.
#include "platform/btrieve/key_def.h"

#include <cstring>

#include "platform/btrieve/layouts.h"

namespace btrieve {
namespace {

// Without an extended type a segment is a string, or with the binary flag
// an unsigned binary number (little-endian, of any length).
uint8_t effective_type(const Segment& s) {
  // The extended flag decides first, so the binary flag counts only without it: flags 0x0104 with
  // type 1 give an integer, while 0x0004 gives unsigned binary whatever the type byte holds.
  if (s.flags & kKeyExtendedType) return s.type;
  return (s.flags & kKeyBinary) ? uint8_t{kTypeUnsignedBinary} : uint8_t{kTypeString};
}

bool is_integer_width(uint16_t n) { return n == 1 || n == 2 || n == 4 || n == 8; }

// Little-endian bytes, most significant first.
void append_reversed(const uint8_t* p, uint16_t n, std::string& out) {
  // The unsigned counter runs from n down to 1 and indexes i - 1, since it could never drop below
  // zero to end the loop. The number 300, stored as 2C 01, becomes 01 2C, which memcmp orders by
  // value.
  for (uint16_t i = n; i > 0; --i) out.push_back(static_cast<char>(p[i - 1]));
}

void append_signed(const uint8_t* p, uint16_t n, std::string& out) {
  // `out` may already hold the forms of earlier segments, so the sign byte is found from this
  // start and not from 0.
  size_t at = out.size();
  append_reversed(p, n, out);
  // Flipping the sign bit moves negatives below positives. In two bytes -1 becomes 7F FF, 0
  // becomes 80 00 and 1 becomes 80 01. Needs n of at least 1.
  out[at] = static_cast<char>(static_cast<uint8_t>(out[at]) ^ 0x80);
}

// IEEE order: flip the sign bit of positives, every bit of negatives.
void append_float(const uint8_t* p, uint16_t n, std::string& out) {
  size_t at = out.size();
  append_reversed(p, n, out);
  // The sign must be read before the loop changes the first byte. As 4-byte floats, -2.0 gives 3F
  // FF FF FF, -1.0 gives 40 7F FF FF and 1.0 gives BF 80 00 00, in rising order.
  bool negative = static_cast<uint8_t>(out[at]) & 0x80;
  for (size_t i = at; i < out.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(out[i]);
    out[i] = static_cast<char>(negative ? static_cast<uint8_t>(~b) : (i == at ? b ^ 0x80 : b));
  }
}

// Packed decimal: the low nibble of the last byte is the sign (0xD or 0xB
// negative). Negatives sort below positives, larger magnitudes lower.
void append_decimal(const uint8_t* p, uint16_t n, std::string& out) {
  uint8_t sign = p[n - 1] & 0x0F;
  bool negative = sign == 0x0D || sign == 0x0B;
  // The leading byte separates the signs and makes the form one byte longer than the field. The
  // sign nibble is masked out below, so different positive sign codes compare equal. 12 3C becomes
  // 01 12 30, and 12 3D becomes 00 ED CF.
  out.push_back(negative ? 0 : 1);
  for (uint16_t i = 0; i < n; ++i) {
    uint8_t b = i + 1 == n ? static_cast<uint8_t>(p[i] & 0xF0) : p[i];
    out.push_back(static_cast<char>(negative ? static_cast<uint8_t>(~b) : b));
  }
}

}  // namespace

bool KeyDef::duplicates() const { return flags & kKeyDuplicates; }
bool KeyDef::modifiable() const { return flags & kKeyModifiable; }

// Segments may lie anywhere in the record and in any order. The value packs them without gaps,
// which is why is_null() and sort_form() walk it by lengths alone and never use the offsets.
void KeyDef::extract(const uint8_t* record, std::string& out) const {
  out.clear();
  for (const Segment& s : segments) out.append(reinterpret_cast<const char*>(record + s.offset), s.length);
}

bool KeyDef::is_null(const uint8_t* value) const {
  // Without a null flag no value counts as null. When both flags are set, the "any" rule decides
  // at the end.
  if (!(flags & (kKeyNullAll | kKeyNullAny))) return false;
  bool any = false;
  bool all = true;
  for (const Segment& s : segments) {
    bool seg_null = true;
    for (uint16_t i = 0; i < s.length; ++i) {
      if (value[i] != s.null_value) {
        seg_null = false;
        break;
      }
    }
    // Steps over the whole segment even when the inner loop stopped early at its first non-null
    // byte.
    value += s.length;
    any = any || seg_null;
    all = all && seg_null;
  }
  return (flags & kKeyNullAny) ? any : all;
}

void KeyDef::sort_form(const uint8_t* value, std::string& out) const {
  out.clear();
  for (const Segment& s : segments) {
    // The width of each form depends only on type and length, so a later segment decides only when
    // all earlier ones are equal.
    append_sort_form(effective_type(s), s.flags, value, s.length, out);
    value += s.length;
  }
}

bool KeyDef::first_segment_is_plain() const {
  if (segments.empty()) return false;
  const Segment& s = segments[0];
  // Descending inverts the bytes and case folding changes letters, so either flag makes the form
  // differ from the field.
  if (s.flags & (kKeyDescending | kKeyCaseInsensitive)) return false;
  uint8_t t = effective_type(s);
  return t == kTypeString;
}

// append_sort_form() does not check lengths itself. It relies on these limits, for example when it
// reads four bytes of a date or the last byte of a decimal.
bool type_is_supported(uint8_t type, uint16_t length) {
  switch (type) {
    case kTypeString:
    case kTypeLString:
    case kTypeZString:
    case kTypeUnsignedBinary:
    case kTypeLogical:
    case kTypeDecimal:
    case kTypeMoney:
    case kTypeNumeric:
      return length >= 1;
    case kTypeInteger:
    case kTypeAutoIncrement:
      return is_integer_width(length);
    case kTypeFloat:
      return length == 4 || length == 8;
    case kTypeDate:
    case kTypeTime:
      return length == 4;
    default:
      return false;
  }
}

void append_sort_form(uint8_t type, uint16_t flags, const uint8_t* field, uint16_t length, std::string& out) {
  // Marks where this field's form begins, so that folding and inverting below leave earlier
  // segments alone.
  size_t at = out.size();
  switch (type) {
    case kTypeInteger:
    case kTypeAutoIncrement:
      append_signed(field, length, out);
      break;
    case kTypeUnsignedBinary:
    case kTypeLogical:
      append_reversed(field, length, out);
      break;
    case kTypeFloat:
      append_float(field, length, out);
      break;
    case kTypeDate:  // day, month, year (u16)
      // Year first, then month, then day: 31 December 1999 gives 07 CF 0C 1F, below 1 January 2000
      // with 07 D0 01 01.
      out.push_back(static_cast<char>(field[3]));
      out.push_back(static_cast<char>(field[2]));
      out.push_back(static_cast<char>(field[1]));
      out.push_back(static_cast<char>(field[0]));
      break;
    case kTypeTime:  // hundredths, second, minute, hour
      append_reversed(field, length, out);
      break;
    case kTypeDecimal:
    case kTypeMoney:
      append_decimal(field, length, out);
      break;
    case kTypeZString: {
      // Bytes behind the terminator do not count and are replaced by zeros, so two fields with
      // equal text but different remains get the same form. Without a terminator the whole field
      // is text.
      const void* nul = std::memchr(field, 0, length);
      size_t n = nul ? static_cast<const uint8_t*>(nul) - field : length;
      out.append(reinterpret_cast<const char*>(field), n);
      out.append(length - n, '\0');
      break;
    }
    case kTypeLString: {
      size_t n = length > 1 ? field[0] : 0;
      // A count byte larger than the field is cut to the room behind it: a 4-byte field with count
      // 9 yields 3 characters. The count itself is not part of the form, and zeros fill it up to
      // `length`.
      if (n > static_cast<size_t>(length - 1)) n = length - 1;
      out.append(reinterpret_cast<const char*>(field + 1), n);
      out.append(length - n, '\0');
      break;
    }
    default:  // string, binary, numeric: their bytes in order
      out.append(reinterpret_cast<const char*>(field), length);
      break;
  }
  // Folding has to come before the inversion below, which would leave no letters to recognise.
  if (flags & kKeyCaseInsensitive) {
    for (size_t i = at; i < out.size(); ++i) {
      char c = out[i];
      if (c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 'a' + 'A');
    }
  }
  if (flags & kKeyDescending) {
    // Complementing reverses the order: 'A' (41) becomes BE and 'B' (42) becomes BD, so 'B' now
    // sorts first.
    for (size_t i = at; i < out.size(); ++i) out[i] = static_cast<char>(~static_cast<uint8_t>(out[i]));
  }
}

int compare_fields(uint8_t type, const uint8_t* a, const uint8_t* b, uint16_t length, bool no_case) {
  // These two types sort by their plain bytes, so the result is the same without building two
  // strings.
  if (!no_case && (type == kTypeString || type == kTypeNumeric)) return std::memcmp(a, b, length);
  std::string fa, fb;
  // The descending flag is not passed on, so the comparison is ascending whatever the key's order
  // is.
  uint16_t flags = no_case ? kKeyCaseInsensitive : 0;
  append_sort_form(type, flags, a, length, fa);
  append_sort_form(type, flags, b, length, fb);
  int c = std::memcmp(fa.data(), fb.data(), fa.size() < fb.size() ? fa.size() : fb.size());
  if (c != 0) return c;
  return fa.size() < fb.size() ? -1 : fa.size() > fb.size() ? 1 : 0;
}

}  // namespace btrieve
