// SQLToDbx over a table of several batches: the batch asked for ahead is
// taken in while the current one goes into the file, and every row still
// arrives; a row that fails on the server, a backend that ends part-way or
// a row too large for the row buffer, in any batch, gives the conversion
// up with the former keyed file kept, and the box shows the failure plain
// libpq gets from the same statements.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "product/search/table_conversion.h"
#include "tests/product/search/conversion_fixture.h"
#include "tests/support/pg_env.h"
#include "tests/support/scripted_boxes.h"

namespace {

using namespace conversiontest;
namespace fs = std::filesystem;

constexpr unsigned kFile = 3;
// More than two of SQLToDbx's batches of 3,000.
constexpr int kRows = 8000;

// A text field as typed: without the blanks that bring it to its width.
std::string typed(const char* field) {
  std::string text = field;
  for (;;) {
    if (!text.empty() && text.back() == ' ')
      text.pop_back();
    else if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\x81\x40") == 0)
      text.resize(text.size() - 2);
    else
      return text;
  }
}

// Answers every box with OK and keeps what was shown.
class BoxesShown : public platform::win::AnswerSource {
 public:
  int answer(const platform::win::MessageBoxRequest& box) override {
    m_shown.push_back(box.text);
    // A box that repeats until Cancel is ended at once.
    return m_shown.size() > 1 && m_shown[m_shown.size() - 2] == box.text ? platform::win::IDCANCEL
                                                                         : platform::win::IDOK;
  }
  std::vector<std::string> m_shown;
};

// What plain libpq gets walking `query` 3,000 rows a FETCH: the rows'
// first values in order and the first failure message of the FETCH that
// failed ("" when none; a backend that ends sends its own message before
// the connection closes).
struct PlainWalk {
  std::vector<std::string> keys;
  std::string error;
};
PlainWalk plain_walk(const std::string& database, const std::string& query) {
  PlainWalk out;
  PGconn* c = PQconnectdb((testsupport::pg_conninfo(database) + " client_encoding=SJIS").c_str());
  auto run = [&](const std::string& sql) {
    if (PQsendQuery(c, sql.c_str()) != 1) {
      out.error = PQerrorMessage(c);
      return -1;
    }
    int n = 0;
    while (PGresult* r = PQgetResult(c)) {
      const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
      if (!ok && out.error.empty()) out.error = PQresultErrorMessage(r);
      for (int i = 0; ok && i < PQntuples(r); ++i) out.keys.emplace_back(PQgetvalue(r, i, 0));
      n = ok && n >= 0 ? n + PQntuples(r) : -1;
      PQclear(r);
    }
    return n;
  };
  if (run("BEGIN") >= 0 && run("DECLARE c CURSOR FOR " + query) >= 0)
    while (run("FETCH 3000 in c") > 0) {
    }
  PQfinish(c);
  return out;
}

class SqlToDbx : public ConversionTest {
 protected:
  void SetUp() override {
    ConversionTest::SetUp();
    m_previous = platform::win::set_answer_source(m_boxes);
    m_table = m_work->base()->Dbms1.TableName[kFile];
  }
  void TearDown() override {
    platform::win::set_answer_source(m_previous);
    ConversionTest::TearDown();
  }
  // Rows 1 to `n` of the table: the first seven with texts of their own,
  // the others copies of row 1 made on the server.
  void fill_table(int n) {
    F030Record& r = m_work->pcc()->RecordArea1.File03.Record;
    for (int i = 1; i <= 7; ++i) {
      std::memset(&r, 0, sizeof r);
      r.f03001 = static_cast<uint16_t>(i);
      std::snprintf(r.f03002, sizeof r.f03002, "maker %d", i);
      std::snprintf(r.f03003, sizeof r.f03003, "\x83\x75\x83\x8C\x81\x5B\x83\x4C%d", i);  // ブレーキ
      ASSERT_EQ(m_work->dbms(rec::B_INSERT, kFile, 0), 0);
    }
    m_db->exec("INSERT INTO " + m_table + " SELECT (jsonb_populate_record(NULL::" + m_table +
               ", to_jsonb(t) || jsonb_build_object('f03001', g))).* FROM " + m_table +
               " t, generate_series(8, " + std::to_string(n) + ") g WHERE t.f03001 = 1");
  }
  // The table's rows read through a view that gives `column` as `value`
  // (an expression over the row): the table itself is renamed.
  void read_through_view(const std::string& column, const std::string& value) {
    const std::string rows = m_table + "_rows";
    m_db->exec("ALTER TABLE " + m_table + " RENAME TO " + rows);
    std::string columns;
    for (const char* name : {"f03001", "f03002", "a03002", "f03003", "a03003", "f03004", "a03004", "tempry", "exflag"})
      columns += std::string(columns.empty() ? "" : ", ") + (name == column ? value + " AS " + name : name);
    m_db->exec("CREATE VIEW " + m_table + " AS SELECT " + columns + " FROM " + rows);
  }
  std::string walk_query() const { return "SELECT * FROM " + m_table + " WHERE Tempry = '0' ORDER BY f03001"; }

  std::shared_ptr<BoxesShown> m_boxes = std::make_shared<BoxesShown>();
  std::shared_ptr<platform::win::AnswerSource> m_previous;
  std::string m_table;
};

TEST_F(SqlToDbx, EveryRowOfSeveralBatchesArrivesInKeyOrder) {
  fill_table(kRows);
  ASSERT_EQ(SQLToDbx(m_work->pcc(), 0, kFile), TRUE);
  const std::vector<std::string> records = m_work->read_keyed_file(kFile);
  ASSERT_EQ(records.size(), static_cast<size_t>(kRows));
  for (int i = 0; i < kRows; ++i) {
    F030Record r{};
    std::memcpy(&r, records[i].data(), std::min(records[i].size(), sizeof r));
    ASSERT_EQ(r.f03001, i + 1) << "record " << i;
    const int from = i < 7 ? i + 1 : 1;
    ASSERT_EQ(typed(r.f03002), "maker " + std::to_string(from)) << "record " << i;
    ASSERT_EQ(typed(r.f03003), "\x83\x75\x83\x8C\x81\x5B\x83\x4C" + std::to_string(from)) << "record " << i;
  }
  EXPECT_TRUE(m_boxes->m_shown.empty());
}

struct Failure {
  const char* what;
  const char* column;
  const char* value;  // the column's value through the view; fails at row K
  int row;            // K
  bool libpq_fails;   // false: only the row buffer refuses it
};

// K stands for the failing row's key.
std::string with_row(const char* text, int row) {
  std::string out = text;
  for (size_t at; (at = out.find('K')) != std::string::npos;) out.replace(at, 1, std::to_string(row));
  return out;
}

const char* const kDivision = "CASE WHEN 1 / (f03001 - K) = 0 THEN tempry ELSE tempry END";
const char* const kBackendEnds = "CASE WHEN backend_ends_at(f03001, K) THEN tempry ELSE tempry END";
// Ends its own backend at the row whose key is `at`. Said to be stable, so
// that the view stays a plain scan read row by row (and a count of the
// rows does not call it).
const char* const kMakeBackendEnds =
    "CREATE FUNCTION backend_ends_at(key int, at int) RETURNS boolean LANGUAGE plpgsql STABLE AS $$ BEGIN"
    " IF key = at THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF; RETURN true; END $$";
const char* const kTooLarge = "CASE WHEN f03001 = K THEN repeat('x', 170000) ELSE f03004::text END";

const Failure kFailures[] = {
    {"a row failing in the first batch", "tempry", kDivision, 10, true},
    {"a row failing first in the batch asked ahead", "tempry", kDivision, 3001, true},
    {"a row failing in the middle of the batch asked ahead", "tempry", kDivision, 4500, true},
    {"a row failing in the last batch", "tempry", kDivision, 7999, true},
    {"the backend ending in the first batch", "tempry", kBackendEnds, 10, true},
    {"the backend ending in the middle of the batch asked ahead", "tempry", kBackendEnds, 4500, true},
    {"a row too large for the row buffer in the batch asked ahead", "f03004", kTooLarge, 4500, false},
};

TEST_F(SqlToDbx, AFailureInAnyBatchKeepsTheFormerFileAndShowsWhatLibpqGets) {
  fill_table(7);
  ASSERT_EQ(SQLToDbx(m_work->pcc(), 0, kFile), TRUE);
  const std::vector<std::string> former = m_work->read_keyed_file(kFile);
  ASSERT_EQ(former.size(), 7u);
  m_db->exec("DELETE FROM " + m_table);
  fill_table(kRows);
  m_db->exec(kMakeBackendEnds);
  const std::string rows = m_table + "_rows";
  for (const Failure& f : kFailures) {
    SCOPED_TRACE(f.what);
    read_through_view(f.column, with_row(f.value, f.row));
    const PlainWalk plain = plain_walk(m_db->name(), walk_query());
    // The failure is where it is meant to be: plain libpq has every row of
    // the batches before it.
    if (f.libpq_fails) {
      ASSERT_FALSE(plain.error.empty());
      ASSERT_EQ(plain.keys.size(), static_cast<size_t>((f.row - 1) / 3000 * 3000));
    } else {
      ASSERT_EQ(plain.keys.size(), static_cast<size_t>(kRows));
    }
    m_boxes->m_shown.clear();
    m_work = std::make_unique<ConversionWork>(m_db->name());
    m_work->base()->Dbms1.ShowMessage = 1;
    EXPECT_EQ(SQLToDbx(m_work->pcc(), 0, kFile), FALSE);
    EXPECT_EQ(m_work->read_keyed_file(kFile), former);
    EXPECT_FALSE(fs::exists(m_folder / "F030.DBX~"));
    ASSERT_FALSE(m_boxes->m_shown.empty());
    if (f.libpq_fails) {
      const std::string shown = m_boxes->m_shown.front();
      EXPECT_EQ(shown.substr(0, shown.find("\nStatus=")), "ErrorMSG=" + plain.error);
    }
    m_db->exec("DROP VIEW " + m_table);
    m_db->exec("ALTER TABLE " + rows + " RENAME TO " + m_table);
  }
}

}  // namespace
