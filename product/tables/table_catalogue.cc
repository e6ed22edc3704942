// Catalogue slots and CREATE runs of the product's tables.
#include "product/tables/table_catalogue.h"

#include <cstdio>
#include <cstring>

#include "common/dbms/dbms_exports.h"
#include "product/tables/create_statements.h"
#include "product/tables/schema.h"
#include "product/tables/sql_buffer.h"
#include "shared/record_codes.h"

namespace tables {

// The file number goes in as two digits before a fixed 0, so file 1 gives "f010" and slot 64 gives
// "f640".
int table_name_set(DbmsBlock& block) {
  for (unsigned file = 1; file <= 14; ++file) {
    std::snprintf(block.TableName[file], sizeof block.TableName[file], "f%02u0", file);
    std::snprintf(block.TableName[file + 50], sizeof block.TableName[file + 50], "f%02u0", file + 50);
  }
  // PgConn is only set to null, not closed, so this belongs before a connection is opened.
  for (unsigned file = 1; file <= 11; ++file) block.RowCount[file] = 0;
  block.PgConn = nullptr;
  return 1;
}

std::vector<std::string> create_statements(const DbmsBlock& block, unsigned file_no) {
  // The lookup comes before TableName is indexed, so a number without a table never reaches the
  // slots.
  const TableSchema* table = table_schema(file_no);
  if (!table) return {};
  const char* name = block.TableName[file_no];
  std::vector<std::string> sql{create_table_text(*table, name)};
  for (const Index& index : table->indexes) sql.push_back(create_index_text(index, name));
  return sql;
}

int32_t create_table(DbmsBlock& block, unsigned file_no, const std::function<int32_t()>& run) {
  std::vector<std::string> statements = create_statements(block, file_no);
  if (statements.empty()) {
    block.Status = rec::B_INVALID_OPERATION;
    return block.Status;
  }
  // The texts are complete copies made beforehand, so a run that overwrites SqlBuffer cannot
  // disturb the statements still to come.
  for (const std::string& sql : statements) {
    sql_assign(block, sql);
    block.Status = static_cast<int16_t>(run());
  }
  return block.Status;
}

int32_t TableCreate(HWND owner, const char* caption, char* message, DbmsBlock* block, int32_t FunctionNo,
                    int16_t FileNo, int8_t KeyNo) {
  // Only the low byte picks the table (0x0102 creates table 2, -1 becomes 255 and finds none),
  // while DBMS_CREATE receives FileNo unreduced.
  return create_table(*block, static_cast<uint8_t>(FileNo),
                      [&] { return DBMS_CREATE(owner, caption, message, block, FunctionNo, FileNo, KeyNo); });
}

}  // namespace tables
