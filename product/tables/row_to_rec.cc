// Row text to record image: each entry is tested against the file's column
// names in order and the first that matches (six characters, any case)
// takes the value.
#include "product/tables/row_to_rec.h"

#include <strings.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "common/util/number/number_text.h"
#include "common/util/text/stored_text.h"
#include "common/util/text/trim_cut.h"
#include "product/tables/field_io.h"
#include "product/tables/schema.h"
#include "product/tables/sjis.h"
#include "product/tables/stored_text.h"

namespace tables {
namespace {

// The entries of the RowText in the block's SqlBuffer, in order.
template <class Fn>
void for_each_entry(const DbmsBlock& block, Fn&& fn) {
  const char* p = block.SqlBuffer;
  const char* end = block.SqlBuffer + sizeof block.SqlBuffer;
  while (p < end && *p) {
    size_t len = strnlen(p, static_cast<size_t>(end - p));
    if (!fn(p, len)) return;
    p += len + 1;
  }
}

// Truncates toward zero and keeps the result inside the field's range.
template <class T>
T saturate(double value) {
  if (std::isnan(value)) return 0;
  value = std::trunc(value);
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
  if (value <= lo) return std::numeric_limits<T>::min();
  if (value >= hi) return std::numeric_limits<T>::max();
  return static_cast<T>(value);
}

void store_number(Field field, uint8_t* p, double value) {
  switch (field) {
    case Field::U8:
      store(p, saturate<uint8_t>(value));
      break;
    case Field::U16:
      store(p, saturate<uint16_t>(value));
      break;
    case Field::U32:
      store(p, saturate<uint32_t>(value));
      break;
    case Field::I32:
      store(p, saturate<int32_t>(value));
      break;
    case Field::F64:
      store(p, value);
      break;
    case Field::Text:
    case Field::None:
      break;
  }
}

// The C library's reading of a number at the start of a text (leading
// blanks, sign, digits, point, exponent), independent of the locale.
double leading_number(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = *text == '-';
  if (*text == '+' || *text == '-') ++text;
  double value = 0;
  auto [end, ec] = std::from_chars(text, text + std::strlen(text), value);
  if (end == text) return 0;
  if (ec == std::errc::result_out_of_range) value = std::numeric_limits<double>::infinity();
  return negative ? -value : value;
}

enum class TargetKind : uint8_t { Column, Exflag, WAmt, DAmt };

struct Target {
  const char* name;
  TargetKind kind;
  const Column* column;  // for Column
  uint8_t* base;         // record image of the column, or the amount field
};

void add_columns(std::vector<Target>& targets, const TableSchema& table, uint8_t* record) {
  for (const Column& c : table.columns) {
    if (c.role == Role::Exflag) {
      targets.push_back({c.name, TargetKind::Exflag, &c, nullptr});
    } else if (c.role != Role::Dummy && c.field != Field::None) {
      targets.push_back({c.name, TargetKind::Column, &c, record});
    }
  }
}

void add_column(std::vector<Target>& targets, unsigned file_no, const char* name, RecordArea& area) {
  const TableSchema* table = table_schema(file_no);
  for (const Column& c : table->columns)
    if (std::strcmp(c.name, name) == 0)
      targets.push_back({c.name, TargetKind::Column, &c, file_slot(area, file_no).record});
}

void add_amount(std::vector<Target>& targets, const char* name, TargetKind kind, void* field) {
  targets.push_back({name, kind, nullptr, static_cast<uint8_t*>(field)});
}

// The names a row of `file_no` may carry, in the order they are tested.
std::vector<Target> targets_of(unsigned file_no, RecordArea& area) {
  std::vector<Target> t;
  const TableSchema* table = table_schema(file_no);
  add_columns(t, *table, file_slot(area, file_no).record);
  switch (file_no) {
    case 1:
      break;
    case 4:
      add_amount(t, "wAmt01", TargetKind::WAmt, &area.wAmt01);
      add_column(t, 6, "f06003", area);
      break;
    case 5:
      add_amount(t, "wAmt01", TargetKind::WAmt, &area.wAmt01);
      add_amount(t, "wAmt02", TargetKind::WAmt, &area.wAmt02);
      add_amount(t, "dAmt01", TargetKind::DAmt, &area.dAmt01);
      add_amount(t, "dAmt02", TargetKind::DAmt, &area.dAmt02);
      add_amount(t, "dAmt03", TargetKind::DAmt, &area.dAmt03);
      add_amount(t, "dAmt04", TargetKind::DAmt, &area.dAmt04);
      add_amount(t, "dAmt05", TargetKind::DAmt, &area.dAmt05);
      for (const char* name : {"f02001", "f02002", "f02005", "f02016"}) add_column(t, 2, name, area);
      break;
    case 8:
      add_amount(t, "dAmt01", TargetKind::DAmt, &area.dAmt01);
      add_amount(t, "dAmt02", TargetKind::DAmt, &area.dAmt02);
      break;
    default:
      add_amount(t, "wAmt01", TargetKind::WAmt, &area.wAmt01);
      break;
  }
  return t;
}

// The first six characters of two names equal, ASCII case folded (the
// names are ASCII; strncasecmp's rule in the C locale, without its call).
bool same_name(const char* a, const char* b) {
  for (int i = 0; i < 6; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y && ((x | 0x20) != (y | 0x20) || (x | 0x20) < 'a' || (x | 0x20) > 'z')) return false;
    if (x == 0) return true;
  }
  return true;
}

bool is_text(const Column& c) { return c.field == Field::Text && !c.is_array(); }

char* text_field(const Target& t) { return reinterpret_cast<char*>(t.base + t.column->offset); }

// The elements of an array value as the element lookups split it: braces
// and quotes go, a closing brace ends an element like a comma; the bytes of
// double-byte characters are left alone.
std::string array_list(const char* value) {
  std::string list;
  for (const char* p = value; *p; ++p) {
    if (is_lead_byte(*p) && p[1]) {
      list += *p++;
      list += *p;
    } else if (*p == '}') {
      list += ',';
    } else if (*p != '{' && *p != '"') {
      list += *p;
    }
  }
  return list;
}

// Element `index` (from 0) of a list made by array_list; false when the
// list has fewer elements.
bool list_element(const std::string& list, unsigned index, std::string& out) {
  size_t start = 0;
  for (unsigned i = 0; i < index; ++i) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos || comma + 1 >= list.size()) return false;
    start = comma + 1;
  }
  size_t comma = list.find(',', start);
  out = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
  return true;
}

void convert_text_array(const DbmsBlock& block, const Column& c, uint8_t* record, const char* value) {
  std::vector<char> list(value, value + std::strlen(value) + 1);
  RowArrange(list.data());
  char partner[7];
  partner_name(c.name, partner);
  // The partner's elements are split once for all the elements here.
  std::string work;
  const char* partner_value = row_array_value(block, partner, work);
  const std::string partner_list = partner_value ? array_list(partner_value) : std::string();
  std::string map;
  const char* p = list.data();
  for (uint16_t i = 0; i < c.count && *p; ++i) {
    const char* comma = std::strchr(p, ',');
    std::string element = comma ? std::string(p, comma) : std::string(p);
    bool has_map = partner_value && list_element(partner_list, i, map);
    restore_text(element.c_str(), has_map ? map.c_str() : nullptr,
                 reinterpret_cast<char*>(record + c.offset + i * c.stride()), c.length);
    if (!comma) break;
    p = comma + 1;
  }
}

void convert_number_array(const Column& c, uint8_t* record, const char* value) {
  std::string list(value);
  for (char& ch : list)
    if (ch == '{' || ch == '}' || ch == '"') ch = ' ';
  const char* p = list.c_str();
  for (uint16_t i = 0; i < c.elements(); ++i) {
    store_number(c.field, record + c.offset + i * c.stride(), leading_number(p));
    const char* comma = std::strchr(p, ',');
    if (!comma) break;
    p = comma + 1;
  }
}

void convert(const DbmsBlock& block, const Target& t, const char* value) {
  const Column& c = *t.column;
  if (c.field == Field::Text) {
    if (!*value) return;
    if (c.is_array()) {
      convert_text_array(block, c, t.base, value);
    } else {
      char partner[7];
      partner_name(c.name, partner);
      std::string work;
      restore_text(value, row_array_value(block, partner, work), text_field(t), c.length);
    }
  } else if (c.is_array()) {
    if (*value) convert_number_array(c, t.base, value);
  } else {
    store_number(c.field, t.base + c.offset, StrToDbl(value));
  }
}

// A lock word the work areas never write (negative, or beyond 32 bits)
// must not read as a free row: it reads as held by someone else.
uint32_t lock_word(double value) {
  if (std::isnan(value)) return 0xFFFFFFFFu;
  value = std::trunc(value);
  if (value < 0 || value > 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(value);
}

}  // namespace

void row_to_record(const Connection& connection, unsigned file_no) {
  if (!table_schema(file_no)) return;
  DbmsBlock& block = *connection.block;
  std::vector<Target> targets = targets_of(file_no, *connection.area);
  // Bringing a text to its width twice changes nothing: a text stays at its
  // width until a value is written into it again.
  std::vector<bool> at_width(targets.size(), false);
  for_each_entry(block, [&](const char* entry, size_t len) {
    const char* value = len > 7 ? entry + 7 : entry + len;
    for (size_t i = 0; i < targets.size(); ++i) {
      const Target& t = targets[i];
      bool match = same_name(entry, t.name);
      if (t.kind == TargetKind::Column && is_text(*t.column) && (!match || !*value)) {
        // Every text passed on the way is brought to its width.
        if (!at_width[i]) CharaCut(0, "", text_field(t), t.column->length, text_field(t));
        at_width[i] = true;
        if (match) break;
        continue;
      }
      if (!match) continue;
      switch (t.kind) {
        case TargetKind::Column:
          convert(block, t, value);
          at_width[i] = false;
          break;
        case TargetKind::Exflag:
          block.RowExflag = lock_word(StrToDbl(value));
          break;
        case TargetKind::WAmt:
          store(t.base, saturate<uint16_t>(StrToDbl(value)));
          break;
        case TargetKind::DAmt:
          store(t.base, StrToDbl(value));
          break;
      }
      break;
    }
    return true;
  });
}

const char* row_array_value(const DbmsBlock& block, const char* name, std::string& work) {
  char key[8];
  size_t name_len = strnlen(name, 6);
  std::memcpy(key, name, name_len);
  key[name_len] = '=';
  key[name_len + 1] = '\0';
  const char* value = nullptr;
  for_each_entry(block, [&](const char* entry, size_t) {
    if (std::strncmp(entry, key, name_len + 1) != 0) return true;
    value = entry + name_len + 1;
    return false;
  });
  if (!value || name_len < 6 || name[6] != '[') return value;

  char digits[4] = {};
  std::strncpy(digits, name + 7, 3);
  unsigned element = static_cast<unsigned>(std::atoi(digits));
  if (!list_element(array_list(value), element, work)) return nullptr;
  return work.c_str();
}

}  // namespace tables
