// A fetched row read in place from its result gives the record image that
// its RowText gives: every row of a table of results, whatever their
// columns are called (any case, shorter or longer than six characters,
// holding "=", holding "convert", whose value alone then stands in the
// RowText and ends it when empty), nulls and empty values, texts with
// their partners, arrays, numbers too wide for their fields.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/dbms/row_text.h"
#include "product/tables/row_to_rec.h"
#include "tests/product/tables/tables_support.h"
#include "tests/support/pg_env.h"

namespace {

using tablestest::Work;

// Queries whose rows go into file 5's image (f050 and the aggregate
// aliases) and file 8's.
struct Query {
  unsigned file;
  const char* sql;
};

const Query kQueries[] = {
    {5, "SELECT 7 AS f05001, 'ABC' AS f05002, 'xyz' AS a05002, 300 AS f05004, -5 AS f05005, NULL AS f05006, "
        "'12' AS \"F05008\", '{a,b,\"c,d\"}' AS f05011, '{p,q}' AS a05011, 9 AS exflag, 3 AS wamt01 "
        "FROM generate_series(1, 3)"},
    {5, "SELECT 1 AS f05001, '' AS f05002, 'k' AS a05002, 4 AS f0500, 5 AS f050011, 6 AS \"f0=001\", "
        "'f05008=77' AS xconvertx, 8 AS f05004"},
    {5, "SELECT 2 AS f05001, '' AS yconverty, 9 AS f05004"},
    {5, "SELECT 'f05' AS \"convert\", 3 AS f05001, 'Q' AS f05009, NULL AS a05009, 1e10 AS f05008, "
        "'4000000000' AS exflag, '-1' AS wamt02, '2.5' AS damt01"},
    {8, "SELECT 5 AS f08001, 300 AS f08002, 'abc' AS f08005, 'x' AS a08005, '{1,2,3}' AS f08014, "
        "'{y,z}' AS a08014, 1.5 AS damt02"},
};

TEST(RowRoads, AResultRowReadInPlaceGivesTheImageOfItsRowText) {
  PGconn* conn = PQconnectdb(testsupport::pg_conninfo().c_str());
  ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
  for (const Query& q : kQueries) {
    SCOPED_TRACE(q.sql);
    PGresult* r = PQexec(conn, q.sql);
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
    Work text_road, result_road;
    for (int row = 0; row < PQntuples(r); ++row) {
      // Both images start alike, filled with a pattern (fields a row does
      // not name keep it).
      std::memset(text_road.area.get(), 0x5A, sizeof(RecordArea));
      std::memset(result_road.area.get(), 0x5A, sizeof(RecordArea));
      text_road.block->RowExflag = result_road.block->RowExflag = 0x12345678;
      ASSERT_TRUE(dbms::render_row(text_road.block.get(), r, row));
      tables::row_to_record(text_road.connection(), q.file);
      tables::row_to_record(result_road.connection(), q.file, r, row);
      EXPECT_EQ(std::memcmp(text_road.area.get(), result_road.area.get(), sizeof(RecordArea)), 0) << "row " << row;
      EXPECT_EQ(text_road.block->RowExflag, result_road.block->RowExflag) << "row " << row;
    }
    PQclear(r);
  }
  PQfinish(conn);
}

}  // namespace
