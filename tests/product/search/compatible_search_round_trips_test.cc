// How often one CompatibleSearch waits for the server, read from libpq's
// own trace of the connection's messages: each time messages the program
// sent are followed by messages it read. Each pass sends BEGIN, DECLARE and
// one FETCH for as many rows as the list has room for (again only while a
// full batch leaves room) together. The first pass's CLOSE and END travel
// with the second pass's BEGIN, DECLARE and FETCH when that pass walks its
// cursor; the last pass's CLOSE and END go together. A pass that finds the
// list full fetches nothing, and the END before it is waited for.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "product/search/search_exports.h"
#include "tests/product/search/search_support.h"

namespace {

using namespace searchtest;

class SearchRoundTrips : public OnServer {
 protected:
  // Rows for the search of kind 1, code 10, number "RT": `side_a` found by
  // the first pass, `side_b` by the second.
  void load_rows(int side_a, int side_b) {
    std::vector<Compatible> rows;
    char other[16];
    for (int i = 0; i < side_a; ++i) {
      std::snprintf(other, sizeof other, "A%04d", i);
      rows.push_back({1, 10, "RT", 2, 20, other});
    }
    for (int i = 0; i < side_b; ++i) {
      std::snprintf(other, sizeof other, "B%03d", i);
      rows.push_back({3, 30, other, 1, 10, "RT"});
    }
    rows.push_back({9, 9, "UNRELATED", 9, 9, "OTHER"});
    load(*pcc, rows);
  }

  // The waits of one search; `hits` gets the list's row count.
  int waits_of_search(int& hits) {
    CompatibleList& list = pcc->RecordArea1.Compatible;
    list.HitCount = 0;
    list.SearchKind = 1;
    list.SearchCode = 10;
    set_text(list.SearchNumber, "RT");
    char* text = nullptr;
    size_t size = 0;
    FILE* trace = open_memstream(&text, &size);
    PGconn* conn = pcc->Dbms1.PgConn;
    PQtrace(conn, trace);
    PQsetTraceFlags(conn, PQTRACE_SUPPRESS_TIMESTAMPS);
    EXPECT_EQ(CompatibleSearch(pcc.get()), 0) << pcc->MsgBuf;
    PQuntrace(conn);
    std::fclose(trace);
    hits = list.HitCount;
    int waits = 0;
    bool sending = false;
    std::istringstream lines(std::string(text, size));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("F\t", 0) == 0) sending = true;
      if (line.rfind("B\t", 0) == 0 && sending) {
        ++waits;
        sending = false;
      }
    }
    std::free(text);
    return waits;
  }
};

TEST_F(SearchRoundTrips, TheFirstPassEndsWithTheSecondPassesOpening) {
  struct Case {
    int side_a, side_b, waits;
  } cases[] = {
      {0, 0, 3},    // BEGIN+DECLARE+FETCH, CLOSE+END+BEGIN+DECLARE+FETCH, CLOSE+END
      {5, 0, 3},    // A's short batch is its last
      {20, 0, 3},   // so is one of 20
      {30, 20, 3},  // and the 30 and the 20 of the two passes
      {600, 0, 4},  // A's 500 fill the list: its CLOSE+END, B's BEGIN+DECLARE, CLOSE+END
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.side_a) + " + " + std::to_string(c.side_b) + " rows");
    ASSERT_TRUE(role->value("DELETE FROM f050").empty());
    load_rows(c.side_a, c.side_b);
    int hits = 0;
    EXPECT_EQ(waits_of_search(hits), c.waits);
    EXPECT_EQ(hits, std::min(500, c.side_a + c.side_b));
  }
}

}  // namespace
