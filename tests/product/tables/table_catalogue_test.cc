// The catalogue slots and the CREATE statement texts.
#include "product/tables/table_catalogue.h"

#include <gtest/gtest.h>

#include <cstring>

#include "product/tables/create_statements.h"
#include "product/tables/schema.h"
#include "shared/record_codes.h"
#include "tests/product/tables/tables_support.h"

namespace {

using tablestest::Work;

TEST(TableNameSet, FillsTheTableSlotsOnly) {
  auto block = std::make_unique<DbmsBlock>();
  // The marks make an untouched slot recognisable. They also leave no terminator in the array, so
  // the string checks below pass only if each name is written with its own ending NUL.
  std::memset(block->TableName, 'x', sizeof block->TableName);
  for (auto& n : block->RowCount) n = 7;
  // The address is just a mark to show that the call sets the connection to null.
  block->PgConn = reinterpret_cast<pg_conn*>(0x1234);

  EXPECT_EQ(tables::table_name_set(*block), 1);

  EXPECT_STREQ(block->TableName[1], "f010");
  EXPECT_STREQ(block->TableName[7], "f070");
  EXPECT_STREQ(block->TableName[14], "f140");
  EXPECT_STREQ(block->TableName[51], "f510");
  EXPECT_STREQ(block->TableName[57], "f570");
  EXPECT_STREQ(block->TableName[64], "f640");
  // These slots border the two named ranges, 1 to 14 and 51 to 64, or lie far beyond them.
  for (int untouched : {0, 15, 50, 65, 500}) EXPECT_EQ(block->TableName[untouched][0], 'x') << untouched;
  // The counters cleared are fewer than the names filled in: 1 to 11 become 0, while 0 and 12 keep
  // their 7.
  for (int file = 1; file <= 11; ++file) EXPECT_EQ(block->RowCount[file], 0u) << file;
  EXPECT_EQ(block->RowCount[0], 7u);
  EXPECT_EQ(block->RowCount[12], 7u);
  EXPECT_EQ(block->PgConn, nullptr);
}

TEST(CreateStatements, TableSixRunsItsColumnTextsTogether) {
  Work w;
  // The first text creates the table and each later one an index. The two indexes here cover the
  // same columns in opposite order.
  auto sql = tables::create_statements(*w.block, 6);
  ASSERT_EQ(sql.size(), 3u);
  EXPECT_EQ(sql[0],
            "CREATE TABLE f060 (f06001 int2           NOT NULL,f06002 int2           NOT NULL"
            ",f06003 int2           NOT NULL,tempry int2           NOT NULL,exflag int8           NOT NULL);");
  EXPECT_EQ(sql[1], "CREATE UNIQUE INDEX F060_key1 ON f060 (f06001,f06002);");
  EXPECT_EQ(sql[2], "CREATE UNIQUE INDEX F060_key2 ON f060 (f06002,f06001);");
}

TEST(CreateStatements, ColumnTextsKeepTheirFixedLayout) {
  Work w;
  std::string f010 = tables::create_statements(*w.block, 1)[0];
  EXPECT_EQ(f010.rfind("CREATE TABLE f010 (f01001 int2           NOT NULL UNIQUE PRIMARY KEY,", 0), 0u);
  // Types and sizes are padded so that NOT NULL lines up, with numbers right-aligned to three
  // places, as in "char( 19)[ 30]". The dummy column may be null and has blanks in that place.
  for (const char* part :
       {",f01004 float8         NOT NULL", ",f010id char( 19)[ 30] NOT NULL", ",a010id char( 19)[ 30] NOT NULL",
        ",f010lv int2  [ 30][2] NOT NULL", ",f010sn int8     [ 30] NOT NULL", ",dummy  char(430)      ,exflag"})
    EXPECT_NE(f010.find(part), std::string::npos) << part;
  EXPECT_EQ(f010.find("tempry"), std::string::npos);

  std::string f020 = tables::create_statements(*w.block, 2)[0];
  for (const char* part : {",f02002 char( 20)      NOT NULL,a02002 char( 20)      NOT NULL",
                           ",f02026 int4     [ 50] NOT NULL", ",tempry int2           NOT NULL,exflag"})
    EXPECT_NE(f020.find(part), std::string::npos) << part;
  // The column numbers of f020 have a gap: these three do not exist.
  for (const char* missing : {"f02017", "f02018", "f02019"}) EXPECT_EQ(f020.find(missing), std::string::npos);
  EXPECT_NE(tables::create_statements(*w.block, 5)[0].find("(f05000 serial         NOT NULL,"), std::string::npos);
  EXPECT_NE(tables::create_statements(*w.block, 11)[0].find(",f11006 float8   [  4] NOT NULL"), std::string::npos);
}

TEST(CreateStatements, IndexTextsAndCounts) {
  Work w;
  auto f020 = tables::create_statements(*w.block, 2);
  ASSERT_EQ(f020.size(), 5u);
  EXPECT_EQ(f020[1], "CREATE UNIQUE INDEX F020_key1 ON f020 (f02001);");
  // An index that is not unique has blanks where UNIQUE would stand, so INDEX keeps its position.
  EXPECT_EQ(f020[4], "CREATE        INDEX F020_key4 ON f020 (f02020,f02007);");
  // Indexed by file number, with entry 0 as filler. Each count is the table plus its indexes; file
  // 1 has 1 because its key is declared inside the CREATE TABLE text.
  const size_t counts[] = {0, 1, 5, 4, 4, 4, 3, 3, 2, 2, 3, 4, 1, 1, 1};
  for (unsigned file = 1; file <= 14; ++file)
    EXPECT_EQ(tables::create_statements(*w.block, file).size(), counts[file]) << file;
  EXPECT_TRUE(tables::create_statements(*w.block, 15).empty());
  EXPECT_TRUE(tables::create_statements(*w.block, 51).empty());
}

TEST(CreateTable, EveryStatementRunsWhateverTheOneBeforeGave) {
  Work w;
  std::vector<std::string> sent;
  int32_t status = 9;
  // The callback stands in for sending and returns 9, 8, 7, 6, 5 in turn. None of these stops the
  // run, and the last one, 5, is both the result and the block's Status. The text is copied during
  // each call because the next statement replaces it.
  int32_t result = tables::create_table(*w.block, 2, [&] {
    sent.push_back(w.sql());
    return status--;
  });
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0].rfind("CREATE TABLE f020 (", 0), 0u);
  EXPECT_EQ(sent[4], "CREATE        INDEX F020_key4 ON f020 (f02020,f02007);");
  EXPECT_EQ(result, 5);
  EXPECT_EQ(w.block->Status, 5);
}

TEST(CreateTable, AFileWithoutATableSendsNothing) {
  Work w;
  int calls = 0;
  for (unsigned file : {0u, 15u, 51u}) {
    // The callback would return 1 or more if it ran, so the error code must come from create_table
    // itself. File 51 is refused although the catalogue has a name for it.
    EXPECT_EQ(tables::create_table(*w.block, file, [&] { return ++calls; }), rec::B_INVALID_OPERATION);
    EXPECT_EQ(w.block->Status, rec::B_INVALID_OPERATION);
  }
  EXPECT_EQ(calls, 0);
}

}  // namespace
