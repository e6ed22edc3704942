// The CREATE TABLE and CREATE INDEX texts of the product's tables, written
// column by column in a fixed layout (name, type padded to 15, NOT NULL).
#pragma once
#include <string>

#include "product/tables/schema.h"

namespace tables {

// "CREATE TABLE f060 (f06001 int2           NOT NULL,f06002 ...);"
std::string create_table_text(const TableSchema& table, const char* table_name);

// "CREATE UNIQUE INDEX F020_key1 ON f020 (f02001);", or eight blanks in
// place of "UNIQUE " for an index that allows duplicates.
std::string create_index_text(const Index& index, const char* table_name);

// One column's definition without its leading comma, e.g.
// "f010lv int2  [ 30][2] NOT NULL".
std::string column_definition(const Column& column);

}  // namespace tables
