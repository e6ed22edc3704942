// CompatibleSearch stops asking for rows once its 500-row list is full: a
// row that the server cannot give further on is never fetched, so the full
// list stands and the search answers 0, as the same statements through
// plain libpq would.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "product/search/search_exports.h"
#include "tests/product/search/search_support.h"

namespace {

using namespace searchtest;

class SearchEarlyStop : public OnServer {
 protected:
  // f050 becomes a view of its rows in which the row with f05008 at
  // `failing` and every one after it divides by zero when it is read.
  void fail_from(int failing) {
    role->value("DO $$ DECLARE cols text; BEGIN "
                "SELECT string_agg(CASE WHEN column_name = 'f05008' THEN 'CASE WHEN f05008 < " +
                std::to_string(failing) +
                " THEN f05008 ELSE f05008 / 0 END AS f05008' ELSE quote_ident(column_name) END, ', ' "
                "ORDER BY ordinal_position) INTO cols FROM information_schema.columns "
                "WHERE table_schema = current_schema() AND table_name = 'f050'; "
                "ALTER TABLE f050 RENAME TO f050_rows; "
                "EXECUTE 'CREATE VIEW f050 AS SELECT ' || cols || ' FROM f050_rows'; "
                "EXECUTE 'ALTER VIEW f050 OWNER TO ' || current_schema(); END $$;");
  }
  void TearDown() override {
    role->value("DROP VIEW IF EXISTS f050; ALTER TABLE IF EXISTS f050_rows RENAME TO f050;");
    OnServer::TearDown();
  }
};

TEST_F(SearchEarlyStop, AFailingRowBehindTheFullListIsNeverAskedFor) {
  std::vector<Compatible> rows;
  for (int i = 0; i < 540; ++i) {
    char a[16], b[16];
    std::snprintf(a, sizeof a, "BIG%04d", i);
    std::snprintf(b, sizeof b, "B%04d", i);
    Compatible c{1, 10, a, 2, 20, b};
    c.f05008 = static_cast<uint32_t>(i);
    rows.push_back(c);
  }
  load(*pcc, rows);
  // Row 511 (f05008 510) fails: in the batch of 20 behind the 500th row.
  fail_from(510);
  CompatibleList& list = pcc->RecordArea1.Compatible;
  list.HitCount = 0;
  list.SearchKind = 1;
  list.SearchCode = 10;
  set_text(list.SearchNumber, "BIG");
  ASSERT_EQ(CompatibleSearch(pcc.get()), 0) << pcc->MsgBuf;
  ASSERT_EQ(list.HitCount, 500);
  EXPECT_EQ(list.HitF05008[499], 499u);
  // The rows are there to fail: a search that reaches them is refused
  // (messages off, so nothing shows).
  pcc->Dbms1.ShowMessage = 0;
  list.HitCount = 0;
  set_text(list.SearchNumber, "BIG05");
  EXPECT_NE(CompatibleSearch(pcc.get()), 0);
}

}  // namespace
