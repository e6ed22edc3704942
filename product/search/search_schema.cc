// Tables that are missing, and the bridge's stored function.
#include "product/search/search_schema.h"

#include <cstring>
#include <string>

#include "product/search/compatible_function.h"
#include "product/search/connection_one.h"
#include "product/tables/sql_buffer.h"
#include "shared/record_codes.h"

namespace search {

// to_regclass yields NULL for an unknown name rather than an error. The answer replaces the
// statement in SqlBuffer as "column=value", hence the comparison with "present=t". False also
// covers a question that could not be put.
bool table_exists(PCC& pcc, HWND owner, unsigned file) {
  DbmsBlock& block = pcc.Dbms1;
  std::string sql = std::string("SELECT to_regclass('") + block.TableName[file] + "') IS NOT NULL AS present;";
  if (!tables::sql_assign(block, sql)) return false;
  if (DBMS(&pcc, owner, &block, rec::DB_CALL_FUNCTION, 0, 0, 0) != 0) return false;
  return std::strcmp(block.SqlBuffer, "present=t") == 0;
}

// Stops at the first failed create. A later run skips the tables that exist by then, but the
// stored function is created again even when no table was missing.
bool create_missing_tables(PCC& pcc, HWND owner) {
  for (unsigned file = 1; file <= 14; ++file) {
    if (table_exists(pcc, owner, file)) continue;
    if (DBMS(&pcc, owner, &pcc.Dbms1, rec::B_CREATE, static_cast<int32_t>(file), 0, 0) != 0) return false;
  }
  return create_compatible_function(owner, pcc.MsgCaption, pcc.MsgBuf, pcc.Dbms1) == 0;
}

}  // namespace search
