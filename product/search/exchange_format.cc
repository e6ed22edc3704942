// The exchange file's field tables and the conversions that walk them.
#include "product/search/exchange_format.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "common/util/number/number_text.h"

namespace search {
namespace {

enum class Kind : uint8_t { Number, Text };

// One field: its place in the file (inside the header or a row) and the
// member it fills. A number member is 1, 2 or 4 bytes wide; a text member
// is the field's width plus its NUL.
struct FieldSpec {
  const char* name;
  uint16_t file_offset;
  uint8_t width;
  Kind kind;
  uint32_t member_offset;
  uint8_t member_size;
};

#define NUMBER(S, M, AT, W) \
  FieldSpec { #M, AT, W, Kind::Number, offsetof(S, M), sizeof(S::M) }
#define TEXT(S, M, AT, W) \
  FieldSpec { #M, AT, W, Kind::Text, offsetof(S, M), sizeof(S::M) }
#define TEXT_AT(S, M, I, AT, W) \
  FieldSpec { #M, AT, W, Kind::Text, offsetof(S, M) + (I) * sizeof(S::M[0]), sizeof(S::M[0]) }

constexpr std::array kHeaderFields{
    NUMBER(TovxRecord, HeaderNo, 0, 3),      TEXT(TovxRecord, HeaderText, 3, 12),
    NUMBER(TovxRecord, RequestId, 15, 6),    NUMBER(TovxRecord, RequestKind, 21, 1),
    NUMBER(TovxRecord, RequestCode, 22, 4),  TEXT(TovxRecord, RequestNumber, 26, 26),
    NUMBER(TovxRecord, HeaderF08006, 52, 2), NUMBER(TovxRecord, HeaderF08007, 54, 4),
};

constexpr std::array kRowFields{
    NUMBER(TovxRow, RowKind, 0, 1),          NUMBER(TovxRow, RowCode, 1, 4),
    TEXT(TovxRow, RowNumber, 5, 26),         NUMBER(TovxRow, RowF08011, 31, 8),
    TEXT(TovxRow, RowF08012, 39, 19),        TEXT(TovxRow, RowF08013, 58, 10),
    TEXT_AT(TovxRow, RowF08014, 0, 68, 50),  TEXT_AT(TovxRow, RowF08014, 1, 118, 50),
    TEXT_AT(TovxRow, RowF08014, 2, 168, 50), TEXT_AT(TovxRow, RowF08014, 3, 218, 50),
    TEXT(TovxRow, RowF08015, 268, 28),
};

#undef NUMBER
#undef TEXT
#undef TEXT_AT

consteval bool fields_fit(const auto& fields, std::size_t file_size, std::size_t record_size) {
  std::size_t end = 0;
  for (const FieldSpec& f : fields) {
    if (f.file_offset != end) return false;  // the fields tile the file without gaps
    end += f.width;
    if (f.member_offset + f.member_size > record_size) return false;
    if (f.kind == Kind::Text && f.member_size != f.width + 1) return false;
  }
  return end == file_size;
}
static_assert(fields_fit(kHeaderFields, kExchangeHeaderSize, offsetof(TovxRecord, Row)));
static_assert(fields_fit(kRowFields, kExchangeRowSize, sizeof(TovxRow)));

uint64_t member_limit(uint8_t size) { return size >= 8 ? UINT64_MAX : (uint64_t{1} << (8 * size)) - 1; }

void store_number(uint8_t* member, uint8_t size, uint64_t value) {
  switch (size) {
    case 1: {
      auto v = static_cast<uint8_t>(value);
      std::memcpy(member, &v, 1);
      break;
    }
    case 2: {
      auto v = static_cast<uint16_t>(value);
      std::memcpy(member, &v, 2);
      break;
    }
    default: {
      auto v = static_cast<uint32_t>(value);
      std::memcpy(member, &v, 4);
      break;
    }
  }
}

uint64_t load_number(const uint8_t* member, uint8_t size) {
  switch (size) {
    case 1:
      return *member;
    case 2: {
      uint16_t v;
      std::memcpy(&v, member, 2);
      return v;
    }
    default: {
      uint32_t v;
      std::memcpy(&v, member, 4);
      return v;
    }
  }
}

// Reads one field into its member; false when the member cannot hold the
// number. The number is read from a copy of the field, so it never runs on
// into the next field's digits.
bool read_field(const FieldSpec& f, const char* field, uint8_t* base) {
  uint8_t* member = base + f.member_offset;
  if (f.kind == Kind::Text) {
    std::memcpy(member, field, f.width);
    member[f.width] = '\0';
    return true;
  }
  char copy[16] = {};
  std::memcpy(copy, field, f.width);
  double value = std::trunc(StrToDbl(copy));
  if (!std::isfinite(value) || value < 0 || value > static_cast<double>(member_limit(f.member_size))) return false;
  store_number(member, f.member_size, static_cast<uint64_t>(value));
  return true;
}

// Writes one member into its field; false for a text that does not fit.
bool write_field(const FieldSpec& f, const uint8_t* base, char* field) {
  const uint8_t* member = base + f.member_offset;
  if (f.kind == Kind::Text) {
    std::size_t len = strnlen(reinterpret_cast<const char*>(member), f.member_size);
    if (len > f.width) return false;
    std::memcpy(field, member, len);
    std::memset(field + len, ' ', f.width - len);
    return true;
  }
  // Leading zeros to the field's width; a number with more digits than
  // its field keeps its first digits, as the parts-data system reads them.
  char digits[24];
  int n = std::snprintf(digits, sizeof digits, "%0*llu", static_cast<int>(f.width),
                        static_cast<unsigned long long>(load_number(member, f.member_size)));
  if (n < 0 || static_cast<std::size_t>(n) < f.width) return false;
  std::memcpy(field, digits, f.width);
  return true;
}

}  // namespace

ExchangeFault parse_exchange(std::string_view image, TovxRecord& record) {
  if (image.size() != kExchangeFileSize) return {"size", -1};
  // Filled aside, so that a fault leaves the caller's record alone.
  auto work = std::make_unique<TovxRecord>();
  std::memcpy(work.get(), &record, sizeof record);
  auto* head = reinterpret_cast<uint8_t*>(work.get());
  for (const FieldSpec& f : kHeaderFields)
    if (!read_field(f, image.data() + f.file_offset, head)) return {f.name, -1};
  for (std::size_t r = 0; r < kTovxRows; ++r) {
    auto* row = reinterpret_cast<uint8_t*>(&work->Row[r]);
    const char* line = image.data() + kExchangeHeaderSize + kExchangeRowSize * r;
    for (const FieldSpec& f : kRowFields)
      if (!read_field(f, line + f.file_offset, row)) return {f.name, static_cast<int>(r)};
  }
  std::memcpy(&record, work.get(), sizeof record);
  return {};
}

ExchangeFault format_exchange(const TovxRecord& record, std::string& image) {
  std::string out(kExchangeFileSize, ' ');
  const auto* head = reinterpret_cast<const uint8_t*>(&record);
  for (const FieldSpec& f : kHeaderFields)
    if (!write_field(f, head, out.data() + f.file_offset)) return {f.name, -1};
  for (std::size_t r = 0; r < kTovxRows; ++r) {
    const auto* row = reinterpret_cast<const uint8_t*>(&record.Row[r]);
    char* line = out.data() + kExchangeHeaderSize + kExchangeRowSize * r;
    for (const FieldSpec& f : kRowFields)
      if (!write_field(f, row, line + f.file_offset)) return {f.name, static_cast<int>(r)};
  }
  image = std::move(out);
  return {};
}

}  // namespace search
