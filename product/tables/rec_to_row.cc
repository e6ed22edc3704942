// Rendering a record image as SQL values in one of four statement forms.
#include "product/tables/rec_to_row.h"

#include <charconv>
#include <cstring>

#include "product/tables/field_io.h"
#include "product/tables/sjis.h"
#include "product/tables/sql_buffer.h"
#include "product/tables/stored_text.h"

namespace tables {
namespace {

// Floating-point columns are written with two decimals, whatever the
// process's locale says about the decimal point.
std::string two_decimals(double value) {
  char buf[400];  // room for the largest double in full
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
  return ec == std::errc() ? std::string(buf, end) : std::string("0.00");
}

std::string number_text(const Column& c, const uint8_t* p) {
  if (c.field == Field::F64) return two_decimals(load<double>(p));
  uint64_t value = 0;
  switch (c.field) {
    case Field::U8:
      value = load<uint8_t>(p);
      break;
    case Field::U16:
      value = load<uint16_t>(p);
      break;
    case Field::U32:
      value = load<uint32_t>(p);
      break;
    case Field::I32:
      return std::to_string(load<int32_t>(p));
    default:
      break;
  }
  if (c.type == SqlType::Float8) return two_decimals(static_cast<double>(value));
  return std::to_string(value);
}

void add_text_pair(std::vector<RowItem>& items, const Column& c, const uint8_t* record) {
  char partner[7];
  partner_name(c.name, partner);
  if (!c.is_array()) {
    const char* field = c.field == Field::Text ? reinterpret_cast<const char*>(record + c.offset) : "";
    items.push_back({c.name, stored_value(field, c.length, c.length)});
    items.push_back({partner, stored_map(field, c.length)});
    return;
  }
  std::string values = "{", maps = "{";
  for (uint16_t i = 0; i < c.count; ++i) {
    const char* element = reinterpret_cast<const char*>(record + c.offset + i * c.stride());
    if (i) {
      values += ',';
      maps += ',';
    }
    values += stored_value(element, c.length, c.length);
    std::string map = stored_map(element, c.length);
    // An empty element must still be an element: {,} is no array.
    maps += map.empty() ? std::string("\"\"") : map;
  }
  items.push_back({c.name, values + '}'});
  items.push_back({partner, maps + '}'});
}

std::string number_array(const Column& c, const uint8_t* record) {
  std::string text = "{";
  for (uint16_t i = 0; i < c.elements(); ++i) {
    if (i) text += ',';
    text += number_text(c, record + c.offset + i * c.stride());
  }
  return text + '}';
}

// Doubles a single-byte quote inside a literal, should a value ever hold
// one; bytes of double-byte characters are never taken for quotes.
void append_quoted(std::string& out, const std::string& value) {
  out += '\'';
  size_t run = 0;  // start of the bytes not yet appended
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (is_lead_byte(c) && i + 1 < value.size()) {
      ++i;
    } else if (c == '\'') {
      out.append(value, run, i + 1 - run);
      out += '\'';
      run = i + 1;
    }
  }
  out.append(value, run, std::string::npos);
  out += '\'';
}

}  // namespace

std::vector<RowItem> row_items(const TableSchema& table, const uint8_t* record, uint32_t lock_value, bool full_row) {
  std::vector<RowItem> items;
  items.reserve(2 * table.columns.size());
  for (const Column& c : table.columns) {
    switch (c.role) {
      case Role::Serial:
        break;  // numbered by the server
      case Role::Dummy:
        items.push_back({c.name, " "});
        break;
      case Role::Tempry:
        items.push_back({c.name, std::to_string(record[c.offset])});
        break;
      case Role::Exflag:
        items.push_back({c.name, std::to_string(lock_value)});
        break;
      case Role::Data:
        if (c.field == Field::None && !full_row) break;
        if (c.type == SqlType::Char) {
          add_text_pair(items, c, record);
        } else if (c.is_array()) {
          items.push_back({c.name, number_array(c, record)});
        } else {
          items.push_back({c.name, number_text(c, record + c.offset)});
        }
        break;
    }
  }
  return items;
}

uint32_t lock_value_for(const DbmsBlock& block, int32_t function_no, int mode) {
  if (mode == kRenderSetList) return 0;
  return function_no > 50 ? block.SessionId : 0;
}

bool render_record(const Connection& connection, int32_t function_no, unsigned file_no, int mode) {
  DbmsBlock& block = *connection.block;
  if (mode != kRenderUpdate && mode != kRenderInsert && mode != kRenderSetList && mode != kRenderCopy) return false;
  if (file_no >= kDbmsFileSlots) return false;  // no catalogue slot
  const TableSchema* table = table_schema(file_no);
  if (mode == kRenderCopy && !table) {
    block.SqlBuffer[0] = '\0';
    return false;
  }
  const char* name = block.TableName[file_no];
  std::vector<RowItem> items;
  if (table) {
    FileSlot slot = file_slot(*connection.area, file_no);
    items = row_items(*table, slot.record, lock_value_for(block, function_no, mode),
                      mode != kRenderUpdate && mode != kRenderSetList);
  }

  std::string sql;
  sql.reserve(4096);
  if (mode == kRenderCopy) {
    for (size_t i = 0; i < items.size(); ++i) {
      if (i) sql += '\t';
      sql += items[i].value;
    }
    sql += '\n';
    return sql_assign(block, sql);
  }
  if (mode == kRenderUpdate) {
    sql = std::string("UPDATE ") + name + " SET";
  } else if (mode == kRenderInsert) {
    sql = std::string("INSERT INTO ") + name;
    if (table && table->insert_columns) sql += std::string("(") + table->insert_columns + ")";
    sql += " VALUES(";
  }
  bool named = mode == kRenderUpdate || mode == kRenderSetList;
  for (size_t i = 0; i < items.size(); ++i) {
    sql += ' ';
    if (named) sql += items[i].name + " = ";
    append_quoted(sql, items[i].value);
    if (i + 1 < items.size()) sql += ',';
  }
  if (mode == kRenderInsert) sql += ");";
  return sql_assign(block, sql);
}

}  // namespace tables
