// Fixed-width fields of the 120-byte transfer records: written left to
// right into one record, read back by position. A text is padded with
// half-width blanks or cut on a character boundary to its width; a number
// that its field cannot hold is refused, never written wider.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/comm/zengin_file.h"

namespace yorb::comm {

class RecordWriter {
 public:
  explicit RecordWriter(char* record) : m_record(record) {}

  // The text stored in `slot` (up to its NUL, at most the slot), cut or
  // padded to `width`.
  void text(const char* slot, size_t slot_size, size_t width);
  void blanks(size_t width);
  void literal(std::string_view bytes);
  // Zero-padded digits; false (nothing written) when the value needs more.
  bool digits(uint64_t value, size_t width);
  // A whole number as "%0<width>.0f" prints it; false for a negative,
  // non-finite or too large value.
  bool whole(double value, size_t width);

  size_t written() const { return m_at; }

 private:
  char* m_record;
  size_t m_at = 0;
};

// Positions count from 1, as the record layouts give them.
std::string_view field_at(const char* record, size_t first, size_t width);
// StrToDbl of the field.
double number_at(const char* record, size_t first, size_t width);
// The field read as a number and truncated toward zero; 0 when that lies
// outside 0 to `max`.
uint32_t unsigned_at(const char* record, size_t first, size_t width, uint32_t max);
// The field's bytes and a NUL into `slot` (width + 1 bytes).
void copy_text_at(const char* record, size_t first, size_t width, char* slot);

}  // namespace yorb::comm
