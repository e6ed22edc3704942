// Rendering a record image as SQL values in one of four statement forms.
#include "product/tables/rec_to_row.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "product/tables/field_io.h"
#include "product/tables/sjis.h"
#include "product/tables/sql_buffer.h"
#include "product/tables/stored_text.h"
#include "shared/work_area.h"

namespace tables {
namespace {

// The buffer has room for any 64-bit integer, whose text is at most 20 characters with its sign. A
// uint8_t is written as a number too: 65 gives "65", not "A".
template <class T>
void append_number(std::string& out, T value) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, ec == std::errc() ? end : buf);
}

// Floating-point columns are written with two decimals, whatever the
// process's locale says about the decimal point.
void append_two_decimals(std::string& out, double value) {
  // The largest double has 309 digits before the point; sign, point and two decimals bring it to
  // 313 characters.
  char buf[400];  // room for the largest double in full
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
  if (ec == std::errc()) {
    out.append(buf, end);
  } else {
    out += "0.00";
  }
}

// Doubles and signed integers return early. The unsigned fields are widened to 64 bits and share
// the ending. A column without a record field keeps the value 0.
void append_number_text(std::string& out, const Column& c, const uint8_t* p) {
  if (c.field == Field::F64) return append_two_decimals(out, load<double>(p));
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
      return append_number(out, load<int32_t>(p));
    default:
      break;
  }
  // An unsigned 7 bound for a float8 column becomes "7.00"; for other column types it stays "7".
  if (c.type == SqlType::Float8) return append_two_decimals(out, static_cast<double>(value));
  append_number(out, value);
}

// Returns the code of the first character that no stored text can hold
// (the pair is then incomplete), else 0.
uint16_t add_text_pair(RowValues& items, const Column& c, const uint8_t* record) {
  char partner[7];
  // The partner name lives on this stack frame, which is enough because begin() copies it into the
  // item.
  partner_name(c.name, partner);
  if (!c.is_array()) {
    const char* field = c.field == Field::Text ? reinterpret_cast<const char*>(record + c.offset) : "";
    // Returning here leaves the item begun but not ended, so the caller must drop the whole set of
    // values.
    if (uint16_t refused = append_stored_value(items.begin(c.name), field, c.length, c.length)) return refused;
    items.end();
    append_stored_map(items.begin(partner), field, c.length);
    items.end();
    return 0;
  }
  auto element = [&](uint16_t i) { return reinterpret_cast<const char*>(record + c.offset + i * c.stride()); };
  std::string& values = items.begin(c.name);
  // The column and its partner each become one array literal with the same number of elements, so
  // element i of one belongs to element i of the other.
  values += '{';
  for (uint16_t i = 0; i < c.count; ++i) {
    if (i) values += ',';
    if (uint16_t refused = append_stored_value(values, element(i), c.length, c.length)) return refused;
  }
  values += '}';
  items.end();
  std::string& maps = items.begin(partner);
  maps += '{';
  for (uint16_t i = 0; i < c.count; ++i) {
    if (i) maps += ',';
    const size_t at = maps.size();
    append_stored_map(maps, element(i), c.length);
    // An empty element must still be an element: {,} is no array.
    if (maps.size() == at) maps += "\"\"";
  }
  maps += '}';
  items.end();
  return 0;
}

// Numbers have no partner column: three 16-bit values 1, 2 and 3 give the single item {1,2,3}.
void add_number_array(RowValues& items, const Column& c, const uint8_t* record) {
  std::string& text = items.begin(c.name);
  text += '{';
  for (uint16_t i = 0; i < c.elements(); ++i) {
    if (i) text += ',';
    append_number_text(text, c, record + c.offset + i * c.stride());
  }
  text += '}';
  items.end();
}

// Doubles a single-byte quote inside a literal, should a value ever hold
// one; bytes of double-byte characters are never taken for quotes.
void append_quoted(std::string& out, std::string_view value) {
  out += '\'';
  // Bytes are copied in runs. For a'b the quote at index 1 flushes a', a second quote follows, run
  // becomes 2 and the tail adds b, giving 'a''b'.
  size_t run = 0;  // start of the bytes not yet appended
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (is_lead_byte(c) && i + 1 < value.size()) {
      // Steps over the trail byte. A lead byte at the very end has none and is copied like any
      // other byte.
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

// Names the refused character in the work area's message buffer (kept
// there for the caller), shown when the block shows failures.
void report_refused(const Connection& connection, const char* table, const Refused& refused) {
  if (!connection.work) return;
  PCC& work = *connection.work;
  std::snprintf(work.MsgBuf, sizeof work.MsgBuf,
                "テーブル[%s]の項目[%s]の文字「%c%c」(0x%04X)は、\nデータベースに保存できません。", table,
                refused.column, static_cast<char>(refused.code >> 8), static_cast<char>(refused.code & 0xFF),
                refused.code);
  if (connection.block->ShowMessage == 1)
    platform::win::message_box(0, work.MsgBuf, work.MsgCaption, platform::win::MB_OK | platform::win::MB_ICONHAND);
}

}  // namespace

// The vectors keep their capacity, which is what makes reusing one object for many records
// worthwhile.
void RowValues::clear() {
  m_bytes.clear();
  m_starts.clear();
  m_names.clear();
}

// An item's span runs to the start of the next one, and its last byte is left out. With starts 0
// and 4, item 0 is bytes 0 to 2. Each begin() therefore needs its end() before the value is read.
std::string_view RowValues::value(std::size_t i) const {
  std::size_t end = i + 1 < m_starts.size() ? m_starts[i + 1] : m_bytes.size();
  return std::string_view(m_bytes).substr(m_starts[i], end - 1 - m_starts[i]);
}

// Returns the buffer shared by all items, so only one item can be open at a time. Names are copied
// and cut at seven characters.
std::string& RowValues::begin(const char* name) {
  m_starts.push_back(m_bytes.size());
  std::array<char, 8>& n = m_names.emplace_back();
  std::strncpy(n.data(), name, n.size() - 1);
  n.back() = '\0';
  return m_bytes;
}

// Items follow the column order of the schema, with a text column's partner directly behind it.
// After a refusal `out` holds only part of the row.
Refused render_values(const TableSchema& table, const uint8_t* record, uint32_t lock_value, bool full_row,
                      RowValues& out) {
  out.clear();
  for (const Column& c : table.columns) {
    switch (c.role) {
      case Role::Serial:
        break;  // numbered by the server
      case Role::Dummy:
        out.begin(c.name) += ' ';
        out.end();
        break;
      case Role::Tempry:
        append_number(out.begin(c.name), record[c.offset]);
        out.end();
        break;
      case Role::Exflag:
        // The lock column comes from the argument; whatever the record image holds for it is not
        // used.
        append_number(out.begin(c.name), lock_value);
        out.end();
        break;
      case Role::Data:
        // A column with no field in the record is left out of an update, so its stored value
        // stays. A full row must fill it and writes zero or empty text.
        if (c.field == Field::None && !full_row) break;
        if (c.type == SqlType::Char) {
          if (uint16_t code = add_text_pair(out, c, record)) return Refused{c.name, code};
        } else if (c.is_array()) {
          add_number_array(out, c, record);
        } else {
          append_number_text(out.begin(c.name), c, record + c.offset);
          out.end();
        }
        break;
    }
  }
  return {};
}

// The values are copied into strings because the views point into the local RowValues, which ends
// with this call. A refused record gives an empty list.
std::vector<RowItem> row_items(const TableSchema& table, const uint8_t* record, uint32_t lock_value, bool full_row) {
  RowValues values;
  if (render_values(table, record, lock_value, full_row, values).code) return {};
  std::vector<RowItem> items;
  items.reserve(values.size());
  for (size_t i = 0; i < values.size(); ++i) items.push_back({values.name(i), std::string(values.value(i))});
  return items;
}

// Function 53 writes the session's id and function 3 writes 0. The set-list form writes 0 for any
// function number.
uint32_t lock_value_for(const DbmsBlock& block, int32_t function_no, int mode) {
  if (mode == kRenderSetList) return 0;
  return function_no > 50 ? block.SessionId : 0;
}

bool render_record(const Connection& connection, int32_t function_no, unsigned file_no, int mode) {
  DbmsBlock& block = *connection.block;
  if (mode != kRenderUpdate && mode != kRenderInsert && mode != kRenderSetList && mode != kRenderCopy) return false;
  // Must come before TableName is indexed below.
  if (file_no >= kDbmsFileSlots) return false;  // no catalogue slot
  const TableSchema* table = table_schema(file_no);
  // Only the copy form stops for a file without a schema; the other forms go on with no items.
  if (mode == kRenderCopy && !table) {
    block.SqlBuffer[0] = '\0';
    return false;
  }
  const char* name = block.TableName[file_no];
  // Kept from record to record on the thread: a whole table is rendered
  // one record after another.
  thread_local RowValues items;
  // The statement is put together here and reaches SqlBuffer only through sql_assign at the end.
  thread_local std::string sql;
  // Needed although render_values clears too: without a schema it is not called, and the previous
  // record's items would still be here.
  items.clear();
  if (table) {
    FileSlot slot = file_slot(*connection.area, file_no);
    // The full-row argument is true for the insert and copy forms only.
    const Refused refused = render_values(*table, slot.record, lock_value_for(block, function_no, mode),
                                          mode != kRenderUpdate && mode != kRenderSetList, items);
    if (refused.code) {
      block.SqlBuffer[0] = '\0';
      report_refused(connection, name, refused);
      return false;
    }
  }

  sql.clear();
  // The copy form is one line of bare values, without names or quotes: tabs between them and a
  // newline at the end.
  if (mode == kRenderCopy) {
    for (size_t i = 0; i < items.size(); ++i) {
      if (i) sql += '\t';
      sql += items.value(i);
    }
    sql += '\n';
    return sql_assign(block, sql);
  }
  if (mode == kRenderUpdate) {
    sql += "UPDATE ";
    sql += name;
    sql += " SET";
  } else if (mode == kRenderInsert) {
    sql += "INSERT INTO ";
    sql += name;
    // The rows leave out the serial column, so a table that has one needs this list. It must name
    // the columns in the order of the items, partners included.
    if (table && table->insert_columns) {
      sql += '(';
      sql += table->insert_columns;
      sql += ')';
    }
    sql += " VALUES(";
  }
  // The set-list form has no head of its own and starts with the blank before the first name; the
  // update form writes the same list behind "SET".
  bool named = mode == kRenderUpdate || mode == kRenderSetList;
  for (size_t i = 0; i < items.size(); ++i) {
    sql += ' ';
    if (named) {
      sql += items.name(i);
      sql += " = ";
    }
    append_quoted(sql, items.value(i));
    if (i + 1 < items.size()) sql += ',';
  }
  // Only the insert is closed. An update stays open so that keyed_update can add the WHERE clause,
  // which carries the semicolon.
  if (mode == kRenderInsert) sql += ");";
  return sql_assign(block, sql);
}

}  // namespace tables
