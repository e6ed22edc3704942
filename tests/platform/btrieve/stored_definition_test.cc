// A stored file definition that does not fit the rows (written behind the
// manager's back): the file is refused at open, and a row cut short after
// the open is refused when read, never read past.
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/btrieve/btr_test_util.h"

namespace {

using namespace btrieve;
using btrtest::BtrFile;
using btrtest::Seg;

void run_sql(const std::string& path, const std::string& sql, const std::string& blob = {}) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  if (sql.find("?1") != std::string::npos) sqlite3_bind_blob(st, 1, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC);
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(db);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

class StoredDefinition : public ::testing::Test {
 protected:
  void SetUp() override {
    BtrFile f;
    ASSERT_EQ(f.create(path, btrtest::create_buffer(8, 512, 0, {{Seg{1, 4, 0}}})), 0);
    ASSERT_EQ(f.open(path), 0);
    ASSERT_EQ(f.insert("AAAA1234"), 0);
    ASSERT_EQ(f.insert("BBBB5678"), 0);
  }
  btrtest::TempDir dir;
  std::string path = dir.file("DEF.DBX");
};

TEST_F(StoredDefinition, ADefinitionLongerThanTheRowsIsRefusedAtOpen) {
  struct Case {
    const char* what;
    std::string spec;
  } cases[] = {
      {"record length past the rows, key inside the rows", btrtest::create_buffer(100, 512, 0, {{Seg{1, 4, 0}}})},
      {"key beyond the rows", btrtest::create_buffer(200, 512, 0, {{Seg{150, 10, 0}}})},
      {"variable length, fixed part past the rows", btrtest::create_buffer(9, 512, kFileVariableLength, {{Seg{1, 4, 0}}})},
  };
  for (const Case& c : cases) {
    run_sql(path, "UPDATE meta SET spec = ?1 WHERE id = 1", c.spec);
    BtrFile f;
    EXPECT_EQ(f.open(path), kNotARecordFile) << c.what;
  }
  // The definition as written fits again.
  run_sql(path, "UPDATE meta SET spec = ?1 WHERE id = 1", btrtest::create_buffer(8, 512, 0, {{Seg{1, 4, 0}}}));
  BtrFile f;
  ASSERT_EQ(f.open(path), 0);
  EXPECT_EQ(f.get(kGetFirst, 0), 0);
  EXPECT_EQ(f.record(), "AAAA1234");
}

TEST_F(StoredDefinition, ARowCutShortAfterTheOpenIsNotReadPast) {
  BtrFile f;
  ASSERT_EQ(f.open(path), 0);
  run_sql(path, "UPDATE rec SET data = ?1 WHERE data = CAST('AAAA1234' AS BLOB)", "AAA");
  std::memset(f.key, 0x55, sizeof f.key);
  EXPECT_EQ(f.get(kGetFirst, 0), kIoError);
  for (size_t i = 0; i < sizeof f.key; ++i) ASSERT_EQ(f.key[i], 0x55) << "key buffer byte " << i;
  // The others still read.
  EXPECT_EQ(f.get(kGetEqual, 0, "BBBB"), 0);
  EXPECT_EQ(f.record(), "BBBB5678");
}

// A walk over seven records with the fourth cut short after the open, on
// the key and in physical order, forwards and backwards: the healthy rows
// before it answer 0, it answers 2, and the walk goes on past it to the
// healthy rows after it.
TEST(DamagedRowInAWalk, HealthyRowsAroundItAnswerAndTheWalkStepsPastIt) {
  btrtest::TempDir dir;
  const std::string path = dir.file("WALK.DBX");
  {
    BtrFile f;
    ASSERT_EQ(f.create(path, btrtest::create_buffer(8, 512, 0, {{Seg{1, 4, 0}}})), 0);
    ASSERT_EQ(f.open(path), 0);
    for (char c = 'A'; c <= 'G'; ++c) ASSERT_EQ(f.insert(std::string(4, c) + "1234"), 0);
  }
  struct Walk {
    const char* what;
    int first, next;
    bool keyed;
  } walks[] = {
      {"get next", kGetFirst, kGetNext, true},
      {"get previous", kGetLast, kGetPrevious, true},
      {"step next", kStepFirst, kStepNext, false},
      {"step previous", kStepLast, kStepPrevious, false},
  };
  for (const Walk& w : walks) {
    BtrFile f;
    ASSERT_EQ(f.open(path), 0);
    // Read once before the damage, so that the walk below reads ahead.
    ASSERT_EQ(w.keyed ? f.get(w.first, 0) : f.step(w.first), 0) << w.what;
    run_sql(path, "UPDATE rec SET data = ?1 WHERE data = CAST('DDDD1234' AS BLOB)", "DDD");
    std::vector<std::string> healthy;
    std::vector<int16_t> answers;
    int16_t s = w.keyed ? f.get(w.first, 0) : f.step(w.first);
    while (s != kEndOfFile && answers.size() < 20) {
      answers.push_back(s);
      if (s == kOk) healthy.push_back(f.record().substr(0, 1));
      s = w.keyed ? f.get(w.next, 0) : f.step(w.next);
    }
    std::vector<std::string> all = {"A", "B", "C", "E", "F", "G"};
    if (w.next == kGetPrevious || w.next == kStepPrevious) all = {"G", "F", "E", "C", "B", "A"};
    EXPECT_EQ(healthy, all) << w.what;
    EXPECT_EQ(answers, (std::vector<int16_t>{0, 0, 0, kIoError, 0, 0, 0})) << w.what;
    run_sql(path, "UPDATE rec SET data = ?1 WHERE data = CAST('DDD' AS BLOB)", "DDDD1234");
  }
}

}  // namespace
