// Keys of a data file: segments cut from the record, the value the manager
// hands out, and a sort form whose plain byte order (memcmp) is the key's
// order, so that the storage can index keys as byte strings.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace btrieve {

struct Segment {
  uint16_t offset = 0;  // from 0
  uint16_t length = 0;
  uint16_t flags = 0;
  uint8_t type = 0;  // extended type; plain string/binary when not kKeyExtendedType
  uint8_t null_value = 0;
};

struct KeyDef {
  std::vector<Segment> segments;
  uint16_t length = 0;  // of the value: the segments' lengths added
  uint16_t flags = 0;   // the per-key flags (duplicates, modifiable, null)

  bool duplicates() const;
  bool modifiable() const;

  // The value: the segments' bytes in segment order (`length` bytes).
  void extract(const uint8_t* record, std::string& out) const;
  // A null key is kept out of the key's index.
  bool is_null(const uint8_t* value) const;
  // The sort form of a value: one fixed-length form per segment.
  void sort_form(const uint8_t* value, std::string& out) const;
  // Whether the sort form of the first segment is its plain bytes.
  bool first_segment_is_plain() const;
};

// How a field of this type and length sorts; false when the type is not
// one the manager orders.
bool type_is_supported(uint8_t type, uint16_t length);

// Appends the sort form of one field of `type` (as if a segment with these
// flags), so that two fields compare with memcmp.
void append_sort_form(uint8_t type, uint16_t flags, const uint8_t* field, uint16_t length, std::string& out);

// Compares two fields of one type: <0, 0, >0. `no_case` folds ASCII letters.
int compare_fields(uint8_t type, const uint8_t* a, const uint8_t* b, uint16_t length, bool no_case);

}  // namespace btrieve
