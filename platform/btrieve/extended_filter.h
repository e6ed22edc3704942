// The descriptor of an extended get: where to start, how many records may
// be rejected, the filter terms and the fields to hand back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/btrieve/key_def.h"

namespace btrieve {

struct FilterTerm {
  uint8_t type = 0;
  uint16_t length = 0;
  uint16_t offset = 0;
  uint8_t comparison = 0;  // 1-6 with the modifiers
  uint8_t connector = 0;   // 0 last, 1 AND, 2 OR
  std::string value;       // constant, or empty when compared to a field
  uint16_t other_offset = 0;
};

struct ExtractField {
  uint16_t length = 0;
  uint16_t offset = 0;
};

struct ExtendedDescriptor {
  bool use_current = false;  // "UC": the current record is examined first
  uint32_t max_reject = 0;   // 0: no limit
  std::vector<FilterTerm> terms;
  uint16_t max_records = 0;
  std::vector<ExtractField> fields;
  size_t extract_length = 0;  // bytes extracted per record
  // A term on the key's leading bytes that, once failed in key order, no
  // later record can meet (the scan then ends with status 64); -1: none.
  int limit_term = -1;

  // Bytes the reply needs at most.
  size_t reply_capacity() const { return 2 + static_cast<size_t>(max_records) * (6 + extract_length); }
  bool matches(const uint8_t* record, size_t size) const;
  // For the limit term: whether a record that failed it lies beyond every
  // record that could still meet it.
  bool beyond_limit(const uint8_t* record, size_t size, bool forward) const;
};

// Reads a descriptor of at most `length` bytes. Status 62 when malformed.
int16_t parse_extended(const uint8_t* buffer, size_t length, ExtendedDescriptor& out);

// Marks the limit term for a scan on `key` in the given direction.
void find_limit_term(ExtendedDescriptor& d, const KeyDef* key, bool forward);

}  // namespace btrieve
