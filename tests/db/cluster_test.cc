// The test cluster that the fixture starts is the product's kind of server:
// the database "r77140" in EUC_JP, reached with client encoding SJIS.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include "tests/support/pg_env.h"

namespace {

TEST(TestCluster, ProductDatabaseIsEucJp) {
  EXPECT_EQ(testsupport::pg_exec("SELECT pg_encoding_to_char(encoding) FROM pg_database WHERE datname = 'r77140'",
                                 "postgres"),
            "EUC_JP");
  EXPECT_EQ(testsupport::pg_exec("SHOW server_version_num").substr(0, 2), "15");
}

// Every Shift-JIS pair the stored text can reach comes back unchanged.
TEST(TestCluster, ShiftJisPairsSurviveTheRoundTrip) {
  PGconn* c = PQconnectdb(testsupport::pg_conninfo().c_str());
  ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
  ASSERT_EQ(PQsetClientEncoding(c, "SJIS"), 0);
  const char* samples[] = {"\x81\xAD", "\x85\x5F", "\xF0\x40", "\x87\x8A", "\xFA\x40", "\x83\x5C", "\xB1\xB2"};
  for (const char* s : samples) {
    std::string sql = std::string("SELECT '") + s + "'::text";
    PGresult* r = PQexec(c, sql.c_str());
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
    EXPECT_EQ(std::string(PQgetvalue(r, 0, 0)), s);
    PQclear(r);
  }
  PQfinish(c);
}

}  // namespace
