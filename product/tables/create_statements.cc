// CREATE statement texts, laid out exactly as the product has always sent
// them (the layout is visible in the server's logs and in the rights tools).
#include "product/tables/create_statements.h"

#include <cstdio>

namespace tables {
namespace {

const char* type_word(SqlType type) {
  switch (type) {
    case SqlType::Int2:
      return "int2";
    case SqlType::Int4:
      return "int4";
    case SqlType::Int8:
      return "int8";
    case SqlType::Float8:
      return "float8";
    case SqlType::Serial:
      return "serial";
    case SqlType::Char:
      return "char";
  }
  return "";
}

void pad_to(std::string& s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
}

// "int2", "char( 19)", "char( 19)[ 30]", "int4     [ 50]", "int2  [ 30][2]":
// array dimensions end at the fourteenth character.
std::string type_text(const Column& c) {
  char buf[32];
  std::string type = type_word(c.type);
  if (c.type == SqlType::Char) {
    std::snprintf(buf, sizeof buf, "(%3u)", static_cast<unsigned>(c.length));
    type += buf;
  }
  if (c.count) {
    std::string dims;
    std::snprintf(buf, sizeof buf, "[%3u]", static_cast<unsigned>(c.count));
    dims = buf;
    if (c.dim2) {
      std::snprintf(buf, sizeof buf, "[%u]", static_cast<unsigned>(c.dim2));
      dims += buf;
    }
    pad_to(type, 14 - dims.size());
    type += dims;
  }
  pad_to(type, 15);
  return type;
}

}  // namespace

std::string column_definition(const Column& c) {
  std::string text = c.name;
  pad_to(text, 6);
  text += ' ';
  text += type_text(c);
  if (c.role == Role::Dummy) return text;  // the filler may be null
  text += "NOT NULL";
  if (c.primary) text += " UNIQUE PRIMARY KEY";
  return text;
}

std::string create_table_text(const TableSchema& table, const char* table_name) {
  std::string sql = "CREATE TABLE ";
  sql += table_name;
  sql += " (";
  bool first = true;
  for (const Column& c : table.columns) {
    if (!first) sql += ',';
    sql += column_definition(c);
    first = false;
    if (c.paired) {
      // The a-column follows its text with the same type.
      Column partner = c;
      char name[7];
      partner_name(c.name, name);
      partner.name = name;
      sql += ',';
      sql += column_definition(partner);
    }
  }
  sql += ");";
  return sql;
}

std::string create_index_text(const Index& index, const char* table_name) {
  std::string sql = index.unique ? "CREATE UNIQUE INDEX " : "CREATE        INDEX ";
  sql += index.name;
  sql += " ON ";
  sql += table_name;
  sql += " (";
  sql += index.columns;
  sql += ");";
  return sql;
}

}  // namespace tables
