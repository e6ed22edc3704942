// WHERE and ORDER BY clauses of the product's keys.
#include "product/tables/key_clauses.h"

#include <array>
#include <cctype>
#include <cstring>

#include "product/tables/field_io.h"
#include "product/tables/schema.h"
#include "product/tables/sql_buffer.h"
#include "product/tables/stored_text.h"

namespace tables {
namespace {

enum class KeyKind : uint8_t { U8, U16, U32, I32, Text };

struct KeyPart {
  KeyKind kind;
  uint16_t offset;  // in the file's key buffer
  uint16_t n;       // char(n) of a text key
};

struct WhereKey {
  unsigned file_no;
  int key_no;
  const char* literal;  // one placeholder per part, in order
  std::array<KeyPart, 4> parts;
};

#define K(rec, member) static_cast<uint16_t>(offsetof(rec, member))

constexpr WhereKey kWhere[] = {
    {1, 1, " WHERE f01001 = '%u';", {{{KeyKind::U8, K(F010Key, f01001), 0}}}},
    {2, 1, " WHERE f02001 = '%u';", {{{KeyKind::U16, K(F020Key, f02001), 0}}}},
    {2, 2, " WHERE f02003 = '%s';", {{{KeyKind::Text, K(F020Key, f02003), 15}}}},
    {2, 3, " WHERE f02010 = '%s';", {{{KeyKind::Text, K(F020Key, f02010), 19}}}},
    {2,
     4,
     " WHERE f02020 = '%s' AND f02007 = '%s';",
     {{{KeyKind::Text, K(F020Key, f02020), 12}, {KeyKind::Text, K(F020Key, f02007), 12}}}},
    {3, 1, " WHERE f03001 = '%u';", {{{KeyKind::U16, K(F030Key, f03001), 0}}}},
    {3, 2, " WHERE f03003 = '%s';", {{{KeyKind::Text, K(F030Key, f03003), 15}}}},
    {3, 3, " WHERE f03004 = '%s';", {{{KeyKind::Text, K(F030Key, f03004), 10}}}},
    {4, 1, " WHERE f04001 = '%u';", {{{KeyKind::U16, K(F040Key, f04001), 0}}}},
    {4, 2, " WHERE f04003 = '%s';", {{{KeyKind::Text, K(F040Key, f04003), 15}}}},
    {4, 3, " WHERE f04004 = '%s';", {{{KeyKind::Text, K(F040Key, f04004), 10}}}},
    {5, 1, " WHERE F05000 = '%i';", {{{KeyKind::I32, K(F050Key, f05000), 0}}}},
    {5, 2, " WHERE F05002 = '%s';", {{{KeyKind::Text, K(F050Key, f05002), 26}}}},
    {5, 3, " WHERE F05006 = '%s';", {{{KeyKind::Text, K(F050Key, f05006), 26}}}},
    {6,
     1,
     " WHERE f06001 = '%u' AND f06002 = '%u';",
     {{{KeyKind::U16, K(F060Key, Key1.f06001), 0}, {KeyKind::U16, K(F060Key, Key1.f06002), 0}}}},
    {6,
     2,
     " WHERE f06002 = '%u' AND f06001 = '%u';",
     {{{KeyKind::U16, K(F060Key, Key2.f06002), 0}, {KeyKind::U16, K(F060Key, Key2.f06001), 0}}}},
    {7, 1, " WHERE F07000 = '%i';", {{{KeyKind::I32, K(F070Key, f07000), 0}}}},
    {7,
     2,
     " WHERE f07001 = '%lu' AND f07002 = '%lu' AND f07003 = '%lu';",
     {{{KeyKind::U32, K(F070Key, f07001), 0},
       {KeyKind::U32, K(F070Key, f07002), 0},
       {KeyKind::U32, K(F070Key, f07003), 0}}}},
    {8,
     1,
     " WHERE f08001 = '%lu' AND f08002 = '%u';",
     {{{KeyKind::U32, K(F080Key, f08001), 0}, {KeyKind::U8, K(F080Key, f08002), 0}}}},
    {9,
     1,
     " WHERE f09000 = '%u' AND f09001 = '%s';",
     {{{KeyKind::U8, K(F090Key, f09000), 0}, {KeyKind::Text, K(F090Key, f09001), 26}}}},
    {10,
     1,
     " WHERE f10001 = '%u' AND f10003 = '%s' AND f10004 = '%u' AND f10006 = '%s';",
     {{{KeyKind::U16, K(F100Key, f10001), 0},
       {KeyKind::Text, K(F100Key, f10003), 10},
       {KeyKind::U16, K(F100Key, f10004), 0},
       {KeyKind::Text, K(F100Key, f10006), 10}}}},
    // Key 2 of table 10 is built from the key-1 fields.
    {10,
     2,
     " WHERE f10004 = '%u' AND f10006 = '%s' AND f10001 = '%u' AND f10003 = '%s';",
     {{{KeyKind::U16, K(F100Key, f10004), 0},
       {KeyKind::Text, K(F100Key, f10006), 10},
       {KeyKind::U16, K(F100Key, f10001), 0},
       {KeyKind::Text, K(F100Key, f10003), 10}}}},
    {12, 1, " WHERE f12001 = '%u';", {{{KeyKind::U32, K(F120Key, f12001), 0}}}},
    {13, 1, " WHERE f13001 = '%u';", {{{KeyKind::U8, K(F130Key, f13001), 0}}}},
    {14, 1, " WHERE f14001 = '%u';", {{{KeyKind::U8, K(F140Key, f14001), 0}}}},
};

#undef K

constexpr const char* kNoRow = " WHERE FALSE;";

// A part's literal text; none for a text key holding a character that no
// stored text can hold.
std::optional<std::string> part_value(const uint8_t* key, const KeyPart& part) {
  switch (part.kind) {
    case KeyKind::U8:
      return std::to_string(load<uint8_t>(key + part.offset));
    case KeyKind::U16:
      return std::to_string(load<uint16_t>(key + part.offset));
    case KeyKind::U32:
      return std::to_string(load<uint32_t>(key + part.offset));
    case KeyKind::I32:
      return std::to_string(load<int32_t>(key + part.offset));
    case KeyKind::Text:
      // The key text is compared in its stored form; a longer text is not
      // cut (it then matches no row).
      return stored_value(reinterpret_cast<const char*>(key + part.offset), part.n, part.n);
  }
  return std::string();
}

// The key's columns in index order, upper-cased as the sort clauses write
// them: the table's index of that number, or the first column of a table
// whose only key is its primary key.
std::string key_columns(unsigned file_no, int key_no) {
  const TableSchema* table = table_schema(file_no);
  if (!table || key_no < 1) return {};
  std::string columns;
  if (!table->indexes.empty()) {
    if (static_cast<size_t>(key_no) > table->indexes.size()) return {};
    columns = table->indexes[key_no - 1].columns;
  } else if (key_no == 1) {
    columns = table->columns[0].name;
  }
  for (char& c : columns) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return columns;
}

}  // namespace

std::optional<std::string> where_clause(const RecordArea& area, unsigned file_no, int key_no) {
  const WhereKey* entry = nullptr;
  for (const WhereKey& w : kWhere)
    if (w.file_no == file_no && w.key_no == key_no) entry = &w;
  if (!entry) return std::nullopt;
  FileSlot slot = file_slot(const_cast<RecordArea&>(area), file_no);
  std::string out;
  size_t part = 0;
  for (const char* p = entry->literal; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    while (p[1] == 'l') ++p;  // "%lu": the width word only
    ++p;                      // the conversion letter
    std::optional<std::string> value = part_value(slot.key, entry->parts[part++]);
    // No row holds a character that cannot be stored: the clause selects
    // none, rather than the row of the character the server would make of
    // its scrambled code.
    if (!value) return std::string(kNoRow);
    out += *value;
  }
  return out;
}

bool where_by_key(const Connection& connection, unsigned file_no, int key_no) {
  std::optional<std::string> clause = where_clause(*connection.area, file_no, key_no);
  if (!clause) return false;
  return sql_append(*connection.block, *clause);
}

std::string order_clause(unsigned file_no, int key_no, int direction) {
  std::string columns = key_columns(file_no, key_no);
  if (columns.empty()) return {};
  const char* word = direction == 2 ? "DESC" : " ASC";
  std::string clause = " ORDER BY ";
  size_t start = 0;
  while (start <= columns.size()) {
    size_t comma = columns.find(',', start);
    if (comma == std::string::npos) comma = columns.size();
    if (start) clause += ',';
    clause.append(columns, start, comma - start);
    clause += ' ';
    clause += word;
    start = comma + 1;
  }
  return clause;
}

bool order_by_key(DbmsBlock& block, unsigned file_no, int key_no, int direction) {
  std::string query(block.SqlBuffer, strnlen(block.SqlBuffer, sizeof block.SqlBuffer));
  size_t cut = query.find(" LIMIT");
  if (cut == std::string::npos) cut = query.find(" OFFSET");
  std::string tail;
  if (cut != std::string::npos) {
    tail = query.substr(cut);
    query.resize(cut);
  }
  query += order_clause(file_no, key_no, direction);
  query += tail;
  query += ';';
  return sql_assign(block, query);
}

}  // namespace tables
