// Extended-get descriptors and their filters.
#include "platform/btrieve/extended_filter.h"

#include <cstring>

#include "platform/btrieve/layouts.h"

namespace btrieve {
namespace {

// Turns the byte buffer of an extended get into an ExtendedDescriptor and answers what a scan asks
// of it about a record. parse_extended checks the buffer and fills the descriptor, then
// find_limit_term may mark one term for a key and a direction. After that, matches tests a record
// against the terms, and beyond_limit uses the marked term to tell whether the scan can end. Both
// rely on what parsing has checked, such as a constant holding exactly the bytes its term
// compares.
constexpr uint8_t kCompareMask = 0x07;

bool compare_holds(int c, uint8_t comparison) {
  switch (comparison & kCompareMask) {
    case kCompareEqual: return c == 0;
    case kCompareGreater: return c > 0;
    case kCompareLess: return c < 0;
    case kCompareNotEqual: return c != 0;
    case kCompareGreaterOrEqual: return c >= 0;
    case kCompareLessOrEqual: return c <= 0;
    default: return false;
  }
}

// A field that runs past the record's end fails the term whatever the comparison, even not-equal:
// offset 10 with length 4 needs a record of at least 14 bytes.
bool term_holds(const FilterTerm& t, const uint8_t* record, size_t size) {
  if (static_cast<size_t>(t.offset) + t.length > size) return false;
  const uint8_t* other;
  if (t.comparison & kCompareField) {
    if (static_cast<size_t>(t.other_offset) + t.length > size) return false;
    other = record + t.other_offset;
  } else {
    other = reinterpret_cast<const uint8_t*>(t.value.data());
  }
  int c = compare_fields(t.type, record + t.offset, other, t.length, t.comparison & kCompareNoCase);
  return compare_holds(c, t.comparison);
}

}  // namespace

int16_t parse_extended(const uint8_t* buffer, size_t length, ExtendedDescriptor& out) {
  if (!buffer || length < sizeof(ExtendedHead)) return kIncorrectDescriptor;
  ExtendedHead head;
  std::memcpy(&head, buffer, sizeof head);
  if (head.descriptor_length > length) return kIncorrectDescriptor;
  // From here on the descriptor's own length is the bound, so bytes behind it in a longer buffer
  // are not read.
  size_t end = head.descriptor_length;
  ExtendedDescriptor d;
  if (std::memcmp(head.signature, "EG", 2) == 0) {
    d.use_current = false;
  } else if (std::memcmp(head.signature, "UC", 2) == 0) {
    d.use_current = true;
  } else {
    return kIncorrectDescriptor;
  }
  d.max_reject = head.max_reject;
  size_t at = sizeof head;
  for (uint16_t i = 0; i < head.term_count; ++i) {
    if (at + sizeof(FilterTermHead) > end) return kIncorrectDescriptor;
    FilterTermHead th;
    std::memcpy(&th, buffer + at, sizeof th);
    at += sizeof th;
    FilterTerm t;
    t.type = th.type;
    t.length = th.field_length;
    t.offset = th.field_offset;
    t.comparison = th.comparison;
    t.connector = th.connector;
    uint8_t op = th.comparison & kCompareMask;
    if (op < kCompareEqual || op > kCompareLessOrEqual || t.length == 0) return kIncorrectDescriptor;
    bool last = i + 1 == head.term_count;
    // The final term must carry the closing connector and no earlier one may; matches needs this
    // to judge its last AND-group.
    if (last != (t.connector == kTermLast) || t.connector > kTermOr) return kIncorrectDescriptor;
    // A term head is followed either by the two-byte offset of another field or by the constant
    // itself, so a term of length 4 moves `at` on by 2 or by 4.
    if (th.comparison & kCompareField) {
      if (at + 2 > end) return kIncorrectDescriptor;
      std::memcpy(&t.other_offset, buffer + at, 2);
      at += 2;
    } else {
      if (at + t.length > end) return kIncorrectDescriptor;
      t.value.assign(reinterpret_cast<const char*>(buffer + at), t.length);
      at += t.length;
    }
    d.terms.push_back(std::move(t));
  }
  if (at + sizeof(ExtractorHead) > end) return kIncorrectDescriptor;
  ExtractorHead ex;
  std::memcpy(&ex, buffer + at, sizeof ex);
  at += sizeof ex;
  if (ex.record_count == 0 || ex.field_count == 0) return kIncorrectDescriptor;
  d.max_records = ex.record_count;
  for (uint16_t i = 0; i < ex.field_count; ++i) {
    if (at + sizeof(ExtractorField) > end) return kIncorrectDescriptor;
    ExtractorField f;
    std::memcpy(&f, buffer + at, sizeof f);
    at += sizeof f;
    if (f.field_length == 0) return kIncorrectDescriptor;
    d.fields.push_back(ExtractField{f.field_length, f.field_offset});
    d.extract_length += f.field_length;
  }
  // Assigned only here, so a refused descriptor leaves `out` as it was.
  out = std::move(d);
  return kOk;
}

// Terms joined by AND bind before OR: the filter holds when every term of
// one AND-group holds.
bool ExtendedDescriptor::matches(const uint8_t* record, size_t size) const {
  if (terms.empty()) return true;
  bool group = true;
  for (const FilterTerm& t : terms) {
    // For A AND B OR C with A false, B is not evaluated and its OR closes the failed group; C then
    // starts a fresh one and decides alone.
    group = group && term_holds(t, record, size);
    if (t.connector != kTermAnd) {
      if (group) return true;
      group = true;
    }
  }
  return false;
}

void find_limit_term(ExtendedDescriptor& d, const KeyDef* key, bool forward) {
  d.limit_term = -1;
  if (!key || !key->first_segment_is_plain()) return;
  for (const FilterTerm& t : d.terms) {
    if (t.connector == kTermOr) return;  // a later group could still hold
  }
  const Segment& seg = key->segments[0];
  for (size_t i = 0; i < d.terms.size(); ++i) {
    const FilterTerm& t = d.terms[i];
    // beyond_limit compares raw bytes with the constant, so a term that needs another field, case
    // folding or an alternate sequence cannot serve.
    if (t.comparison & (kCompareField | kCompareNoCase | kCompareAltSequence)) continue;
    if (t.type != kTypeString || t.offset != seg.offset || t.length != seg.length) continue;
    uint8_t op = t.comparison & kCompareMask;
    // Going forward, a term "less than M" that fails at M fails for all later keys, while "greater
    // than M" may fail now and hold later, so it bounds only a backward scan. Equality bounds
    // both.
    bool bounds = op == kCompareEqual ||
                  (forward ? (op == kCompareLess || op == kCompareLessOrEqual)
                           : (op == kCompareGreater || op == kCompareGreaterOrEqual));
    if (bounds) {
      d.limit_term = static_cast<int>(i);
      return;
    }
  }
}

bool ExtendedDescriptor::beyond_limit(const uint8_t* record, size_t size, bool forward) const {
  if (limit_term < 0) return false;
  const FilterTerm& t = terms[limit_term];
  if (static_cast<size_t>(t.offset) + t.length > size) return false;
  int c = std::memcmp(record + t.offset, t.value.data(), t.length);
  uint8_t op = t.comparison & kCompareMask;
  // Failing the term is not enough: for "equal to C" going forward, B gives c < 0 and the scan
  // goes on, while D gives c > 0 and ends it. "Less than C" is already over at C, where c is 0.
  if (forward) return op == kCompareLess ? c >= 0 : c > 0;
  return op == kCompareGreater ? c <= 0 : c < 0;
}

}  // namespace btrieve
