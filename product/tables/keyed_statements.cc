// Keyed statements and the row-count question.
#include "product/tables/keyed_statements.h"

#include "product/tables/key_clauses.h"
#include "product/tables/rec_to_row.h"
#include "product/tables/sql_buffer.h"
#include "shared/record_codes.h"

namespace tables {
namespace {

// Clearing SqlBuffer leaves nothing to send if a caller goes on despite the error code.
int16_t refuse(DbmsBlock& block) {
  block.SqlBuffer[0] = '\0';
  return rec::B_INVALID_KEY_NUMBER;
}

}  // namespace

int16_t keyed_statement(const Connection& connection, const std::string& head, unsigned file_no, int key_no) {
  std::optional<std::string> where = where_clause(*connection.area, file_no, key_no);
  // A statement that sql_assign does not accept gives the same code as a key without a clause.
  if (!where || !sql_assign(*connection.block, head + *where)) return refuse(*connection.block);
  return rec::B_NO_ERROR;
}

int16_t keyed_update(const Connection& connection, int32_t function_no, unsigned file_no, int key_no) {
  // Checked before rendering, because render_record leaves an UPDATE without a WHERE in SqlBuffer.
  if (!where_clause(*connection.area, file_no, key_no)) return refuse(*connection.block);
  // A record the rendering refused (a character no stored text can hold).
  if (!render_record(connection, function_no, file_no, kRenderUpdate)) {
    // This return also covers every other false from render_record, such as a file number without
    // a catalogue slot.
    connection.block->SqlBuffer[0] = '\0';
    return rec::B_DATA_BUFFER_ERROR;
  }
  // The clause brings its own leading blank. If it cannot be added, the open UPDATE is wiped.
  if (!where_by_key(connection, file_no, key_no)) return refuse(*connection.block);
  return rec::B_NO_ERROR;
}

void row_estimate_statement(DbmsBlock& block, unsigned file_no) {
  // The mask keeps the low 8 bits, so 257 reads slot 1. The name serves both as the table to count
  // and as the text compared with relname.
  std::string name = block.TableName[file_no & 0xFF];
  sql_assign(block, "SELECT CASE WHEN reltuples < 0 THEN (SELECT count(*) FROM " + name +
                        ")::float8 ELSE reltuples::float8 END AS reltuples FROM pg_class WHERE relname = '" + name +
                        "';");
}

}  // namespace tables
