// Test support: the fourteen tables in an owned schema of the real server,
// reached through the record layer (YORB32's DBMS_ exports) silently: a
// failure shows as a status and in the message buffer.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/dbms/dbms_exports.h"
#include "product/tables/key_clauses.h"
#include "product/tables/rec_to_row.h"
#include "product/tables/row_to_rec.h"
#include "product/tables/table_catalogue.h"
#include "shared/record_codes.h"
#include "tests/product/tables/tables_support.h"
#include "tests/support/private_sections.h"

namespace tablestest {

// Each test process keeps the record layer's shared section to itself.
inline const bool kPrivateSection = [] {
  return testsupport::use_private_sections("tablestest");
}();

class ServerTables : public testing::Test {
 protected:
  void SetUp() override {
    std::strcpy(w.block->PgHost, "localhost");
    w.block->ConnParam[kParamHost] = w.block->PgHost;
    w.block->PgConn = db.conn();
    w.block->ConnStatus = 0;
    w.block->ShowMessage = 0;
    w.block->SessionId = 31337;
    for (unsigned file = 1; file <= 14; ++file)
      ASSERT_EQ(
          tables::TableCreate(0, "tables", message.data(), w.block.get(), rec::B_CREATE, static_cast<int16_t>(file), 0),
          0)
          << message.data();
  }
  void TearDown() override {
    // A fatal statement makes the layer finish the connection itself.
    if (!w.block->PgConn) db.forget_connection();
    w.block->PgConn = nullptr;
  }

  using LayerCall = int32_t (*)(HWND, const char*, char*, DbmsBlock*, int32_t, int16_t, int8_t);
  int32_t layer(LayerCall call, int32_t function_no, unsigned file, int key = 0) {
    message[0] = '\0';
    return call(0, "tables", message.data(), w.block.get(), function_no, static_cast<int16_t>(file),
                static_cast<int8_t>(key));
  }

  // Writes the record of `file` in `area` as an INSERT through the layer.
  void insert(RecordArea& area, unsigned file, int32_t function_no = rec::B_INSERT) {
    ASSERT_TRUE(tables::render_record({w.block.get(), &area}, function_no, file, tables::kRenderInsert));
    std::string sql = w.sql();
    ASSERT_EQ(layer(DBMS_INSERT, function_no, file), 0) << message.data() << "\n" << sql;
  }

  // Reads the first row that key `key` of `file` selects (its WHERE
  // clause, or for a key without one the whole table in key order) into
  // `area`, as B_GET_EQUAL does; the number of rows the key selected, 0
  // when the read failed. Key 0 reads the table's only row.
  uint32_t read_first(RecordArea& area, unsigned file, int key) {
    std::string sql = std::string("SELECT * FROM ") + w.block->TableName[file];
    if (auto where = tables::where_clause(area, file, key)) {
      sql += *where;
    } else {
      sql += tables::order_clause(file, key, 0) + ";";
    }
    std::strcpy(w.block->SqlBuffer, sql.c_str());
    if (layer(DBMS_GET_EQUAL, rec::B_GET_EQUAL, file, key) != 0 || w.block->RowCount[file] == 0) return 0;
    tables::row_to_record({w.block.get(), &area}, file);
    return w.block->RowCount[file];
  }

  // As read_first, for a key that selects exactly one row.
  bool read(RecordArea& area, unsigned file, int key) { return read_first(area, file, key) == 1; }

  OwnedSchema db;
  Work w;
  std::vector<char> message = std::vector<char>(kDbmsSqlBufferSize);
};

}  // namespace tablestest
