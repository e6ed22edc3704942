// WHERE clauses from key buffers, ORDER BY clauses and the keyed statements
// that refuse to run without a WHERE clause.
#include "product/tables/key_clauses.h"

#include <gtest/gtest.h>

#include <random>

#include "product/tables/keyed_statements.h"
#include "shared/record_codes.h"
#include "tests/product/tables/tables_support.h"

namespace {

using tablestest::scramble;
using tablestest::set_text;
using tablestest::wide_blanks;
using tablestest::Work;

// "ＡＢＣ" and so on: the full-width form of an ASCII word.
const std::string kAbcWide = "\x82\x60\x82\x61\x82\x62";

// Fills every key buffer with recognisable values.
void fill_keys(RecordArea& a) {
  a.File01.Key.f01001 = 1;
  // The largest 16-bit value; rendered as signed it would come out as -1.
  a.File02.Key.f02001 = 65535;
  set_text(a.File02.Key.f02003, "ABC");
  set_text(a.File02.Key.f02010, "ABC");
  set_text(a.File02.Key.f02020, "ABC");
  set_text(a.File02.Key.f02007, "ABC");
  a.File03.Key.f03001 = 3;
  set_text(a.File03.Key.f03003, "ABC");
  set_text(a.File03.Key.f03004, "ABC");
  a.File04.Key.f04001 = 4;
  set_text(a.File04.Key.f04003, "ABC");
  set_text(a.File04.Key.f04004, "ABC");
  a.File05.Key.f05000 = -5;
  set_text(a.File05.Key.f05002, "ABC");
  set_text(a.File05.Key.f05006, "ABC");
  a.File06.Key.Key1 = {61, 62};
  // Key2 holds its columns in the reverse order of Key1: f06002 first, then f06001, as the clause
  // for file 6, key 2 shows.
  a.File06.Key.Key2 = {72, 71};
  a.File07.Key.f07000 = 70;
  a.File07.Key.f07001 = 1;
  a.File07.Key.f07002 = 2;
  a.File07.Key.f07003 = 4294967295u;
  a.File08.Key.f08001 = 81;
  a.File08.Key.f08002 = 255;
  a.File09.Key.f09000 = 9;
  set_text(a.File09.Key.f09001, "ABC");
  a.File10.Key.f10001 = 101;
  set_text(a.File10.Key.f10003, "ABC");
  a.File10.Key.f10004 = 104;
  set_text(a.File10.Key.f10006, "ABC");
  // Above the signed 32-bit range, so a signed rendering would turn it negative. File 11 is passed
  // over in this function because where_by_key gives it no clause.
  a.File12.Key.f12001 = 4000000000u;
  a.File13.Key.f13001 = 13;
  a.File14.Key.f14001 = 14;
}

struct WhereCase {
  unsigned file;
  int key;
  std::string expected;  // "@n" stands for the stored key text ABC of char(n)
};

// Replaces each "@n" by the bytes the clause must hold. "@15" becomes three full-width letters and
// 12 full-width blanks, scrambled: 15 characters in 30 bytes.
std::string expand(const std::string& pattern) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '@') {
      out += pattern[i];
      continue;
    }
    // In the patterns used here a quote follows the digits, so end is the position of that quote.
    size_t end = pattern.find_first_not_of("0123456789", i + 1);
    int n = std::stoi(pattern.substr(i + 1, end - i - 1));
    // The width n must be at least 3, since ABC takes three places; the smallest used here is 10.
    out += scramble(kAbcWide + wide_blanks(n - 3));
    // Stops on the last digit, because the loop's own increment then moves to the character after
    // it.
    i = end - 1;
  }
  return out;
}

TEST(WhereByKey, EveryKeyOfEveryTable) {
  // Column order is part of the expectation: file 10, key 2 swaps the two halves of key 1. Letter
  // case counts too, so F05000 and F07000 must stay upper case here, although PostgreSQL folds
  // unquoted names to lower case.
  const WhereCase cases[] = {
      {1, 1, " WHERE f01001 = '1';"},
      {2, 1, " WHERE f02001 = '65535';"},
      {2, 2, " WHERE f02003 = '@15';"},
      {2, 3, " WHERE f02010 = '@19';"},
      {2, 4, " WHERE f02020 = '@12' AND f02007 = '@12';"},
      {3, 1, " WHERE f03001 = '3';"},
      {3, 2, " WHERE f03003 = '@15';"},
      {3, 3, " WHERE f03004 = '@10';"},
      {4, 1, " WHERE f04001 = '4';"},
      {4, 2, " WHERE f04003 = '@15';"},
      {4, 3, " WHERE f04004 = '@10';"},
      {5, 1, " WHERE F05000 = '-5';"},
      {5, 2, " WHERE F05002 = '@26';"},
      {5, 3, " WHERE F05006 = '@26';"},
      {6, 1, " WHERE f06001 = '61' AND f06002 = '62';"},
      {6, 2, " WHERE f06002 = '72' AND f06001 = '71';"},
      {7, 1, " WHERE F07000 = '70';"},
      {7, 2, " WHERE f07001 = '1' AND f07002 = '2' AND f07003 = '4294967295';"},
      {8, 1, " WHERE f08001 = '81' AND f08002 = '255';"},
      {9, 1, " WHERE f09000 = '9' AND f09001 = '@26';"},
      {10, 1, " WHERE f10001 = '101' AND f10003 = '@10' AND f10004 = '104' AND f10006 = '@10';"},
      {10, 2, " WHERE f10004 = '104' AND f10006 = '@10' AND f10001 = '101' AND f10003 = '@10';"},
      {12, 1, " WHERE f12001 = '4000000000';"},
      {13, 1, " WHERE f13001 = '13';"},
      {14, 1, " WHERE f14001 = '14';"},
  };
  Work w;
  fill_keys(*w.area);
  for (const WhereCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "file " << c.file << " key " << c.key);
    // A statement already in the buffer shows that where_by_key appends to it rather than
    // replacing it.
    std::strcpy(w.block->SqlBuffer, "SELECT * FROM x");
    ASSERT_TRUE(tables::where_by_key(w.connection(), c.file, c.key));
    EXPECT_EQ(w.sql(), "SELECT * FROM x" + expand(c.expected));
  }
}

TEST(WhereByKey, TextKeyIsComparedInItsStoredForm) {
  Work w;
  set_text(w.area->File02.Key.f02003, "ABC");
  auto clause = tables::where_clause(*w.area, 2, 2);
  ASSERT_TRUE(clause);
  std::string stored = clause->substr(std::strlen(" WHERE f02003 = '"), 30);
  EXPECT_EQ(stored, scramble(kAbcWide + wide_blanks(12)));
  // The 30 bytes are 15 double-byte characters, and the 2 are the closing quote and the semicolon.
  EXPECT_EQ(clause->size(), std::strlen(" WHERE f02003 = '") + 30 + 2);
}

// Key buffers of any bytes give clauses whose values stay inside their
// literals: one literal per placeholder, none cut short.
TEST(WhereByKey, NoKeyCanEndALiteralEarly) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  // Quotes and backslashes could end or escape a literal directly. 0x81, 0xE0 and 0xFC are
  // double-byte lead bytes, which could take the closing quote as their second half.
  const char tricky[] = {'\'', '\x81', '\xE0', '\xFC', '\\', '"', '\x7F', '\xFD', ' '};
  Work w;
  for (int round = 0; round < 200; ++round) {
    for (unsigned file = 1; file <= 14; ++file) {
      FileSlot slot = file_slot(*w.area, file);
      for (uint32_t i = 0; i < slot.key_size; ++i)
        slot.key[i] = rng() % 2 ? static_cast<uint8_t>(tricky[rng() % sizeof tricky]) : static_cast<uint8_t>(rng());
      for (int key = 1; key <= 4; ++key) {
        auto clause = tables::where_clause(*w.area, file, key);
        // File 11 and key numbers a table doesn't have give no clause, so there is nothing to
        // parse.
        if (!clause) continue;
        bool closed = false;
        auto lits = tablestest::literals(*clause, &closed);
        ASSERT_TRUE(closed) << file << "/" << key;
        // Each compared column brings one equals sign, so their count is the number of literals
        // due. This holds only while no stored value contains that sign itself.
        ASSERT_EQ(lits.size(), static_cast<size_t>(std::count(clause->begin(), clause->end(), '=')));
      }
    }
  }
}

TEST(WhereByKey, PairsWithoutAClauseAppendNothing) {
  Work w;
  // Covers a file without any clause (11), key 0, numbers past a table's last key, and files 15
  // and 51. Only the first element names its type; the bare braces after it convert to that.
  for (auto [file, key] : {std::pair{11u, 1}, {11u, 2}, {11u, 3}, {2u, 0}, {2u, 5}, {1u, 2}, {15u, 1}, {51u, 1}}) {
    std::strcpy(w.block->SqlBuffer, "DELETE FROM f110");
    EXPECT_FALSE(tables::where_by_key(w.connection(), file, key)) << file << "/" << key;
    // The statement stays as it was, still without a WHERE clause, so a caller must heed the false
    // result before running it. keyed_statement empties the buffer instead.
    EXPECT_EQ(w.sql(), "DELETE FROM f110");
  }
}

// A keyed update or delete without a WHERE clause would reach every row of
// the table: it is refused with a status and nothing is left to run.
TEST(KeyedStatement, RefusesAStatementThatWouldReachEveryRow) {
  Work w;
  // Old text in the buffer must go as well, or a caller that ignored the status could run it.
  std::strcpy(w.block->SqlBuffer, "left over");
  EXPECT_EQ(tables::keyed_statement(w.connection(), "DELETE FROM f110", 11, 1), rec::B_INVALID_KEY_NUMBER);
  EXPECT_EQ(w.sql(), "");
  EXPECT_EQ(tables::keyed_update(w.connection(), 3, 11, 2), rec::B_INVALID_KEY_NUMBER);
  EXPECT_EQ(w.sql(), "");
  // File 3 has keys 1 to 3, so key 4 is refused in the same way as any key of file 11.
  EXPECT_EQ(tables::keyed_update(w.connection(), 3, 3, 4), rec::B_INVALID_KEY_NUMBER);
  EXPECT_EQ(tables::keyed_statement(w.connection(), "DELETE FROM f170", 17, 1), rec::B_INVALID_KEY_NUMBER);
}

TEST(KeyedStatement, WritesHeadAndClause) {
  Work w;
  w.area->File06.Key.Key1 = {5, 7};
  EXPECT_EQ(tables::keyed_statement(w.connection(), "UPDATE f060 SET exflag = '0'", 6, 1), 0);
  EXPECT_EQ(w.sql(), "UPDATE f060 SET exflag = '0' WHERE f06001 = '5' AND f06002 = '7';");
  // The SET list is taken from Record and the WHERE clause from Key, so a caller has to fill both.
  // Here both carry 5 and 7.
  w.area->File06.Record = {5, 7, 1, 0};
  EXPECT_EQ(tables::keyed_update(w.connection(), 3, 6, 1), 0);
  EXPECT_EQ(w.sql(),
            "UPDATE f060 SET f06001 = '5', f06002 = '7', f06003 = '1', tempry = '0', exflag = '0'"
            " WHERE f06001 = '5' AND f06002 = '7';");
}

// Direction 2 sorts descending, while 0 and 1 both sort ascending. The direction is repeated after
// each column, since in SQL it applies only to the column it follows.
TEST(OrderByKey, Clauses) {
  EXPECT_EQ(tables::order_clause(6, 1, 2), " ORDER BY F06001 DESC,F06002 DESC");
  EXPECT_EQ(tables::order_clause(6, 1, 0), " ORDER BY F06001  ASC,F06002  ASC");
  EXPECT_EQ(tables::order_clause(6, 2, 1), " ORDER BY F06002  ASC,F06001  ASC");
  EXPECT_EQ(tables::order_clause(1, 1, 2), " ORDER BY F01001 DESC");
  EXPECT_EQ(tables::order_clause(2, 4, 0), " ORDER BY F02020  ASC,F02007  ASC");
  EXPECT_EQ(tables::order_clause(7, 2, 0), " ORDER BY F07001  ASC,F07002  ASC,F07003  ASC");
  EXPECT_EQ(tables::order_clause(10, 2, 0), " ORDER BY F10004  ASC,F10006  ASC,F10001  ASC,F10003  ASC");
  // File 11 can be sorted by key although where_by_key refuses it.
  EXPECT_EQ(tables::order_clause(11, 3, 2), " ORDER BY F11004 DESC");
  EXPECT_EQ(tables::order_clause(12, 1, 0), " ORDER BY F12001  ASC");
  EXPECT_EQ(tables::order_clause(14, 1, 0), " ORDER BY F14001  ASC");
  // An unknown file or key gives an empty text, which order_by_key can insert without harming the
  // query.
  EXPECT_EQ(tables::order_clause(12, 2, 0), "");
  EXPECT_EQ(tables::order_clause(2, 0, 0), "");
  EXPECT_EQ(tables::order_clause(15, 1, 0), "");
}

// ORDER BY has to stand before LIMIT and OFFSET, so the clause is inserted ahead of whichever of
// them comes first, and the statement is closed with a semicolon.
TEST(OrderByKey, RewritesTheQueryAroundItsTail) {
  struct Case {
    const char* query;
    unsigned file;
    int key;
    int direction;
    const char* expected;
  } cases[] = {
      {"SELECT * FROM f050 WHERE Tempry = '0' LIMIT 20", 5, 2, 1,
       "SELECT * FROM f050 WHERE Tempry = '0' ORDER BY F05002  ASC LIMIT 20;"},
      {"SELECT * FROM f050 LIMIT 20 OFFSET 40", 5, 1, 2, "SELECT * FROM f050 ORDER BY F05000 DESC LIMIT 20 OFFSET 40;"},
      {"SELECT * FROM f030 OFFSET 5", 3, 1, 0, "SELECT * FROM f030 ORDER BY F03001  ASC OFFSET 5;"},
      {"SELECT * FROM f030", 3, 3, 0, "SELECT * FROM f030 ORDER BY F03004  ASC;"},
      {"SELECT * FROM f030 LIMIT 1", 3, 9, 0, "SELECT * FROM f030 LIMIT 1;"},
  };
  Work w;
  for (const Case& c : cases) {
    std::strcpy(w.block->SqlBuffer, c.query);
    // The result is true even for file 3, key 9, which has no order: that query only gains its
    // semicolon.
    EXPECT_TRUE(tables::order_by_key(*w.block, c.file, c.key, c.direction));
    EXPECT_EQ(w.sql(), c.expected);
  }
}

TEST(RowEstimate, AnUnknownEstimateIsCounted) {
  Work w;
  tables::row_estimate_statement(*w.block, 3);
  // PostgreSQL stores a negative reltuples when a table's row count is not yet known. The slow
  // count(*) is then used in its place, and both branches are cast to float8 so the column has one
  // type.
  EXPECT_EQ(w.sql(),
            "SELECT CASE WHEN reltuples < 0 THEN (SELECT count(*) FROM f030)::float8 ELSE reltuples::float8 END"
            " AS reltuples FROM pg_class WHERE relname = 'f030';");
}

}  // namespace
