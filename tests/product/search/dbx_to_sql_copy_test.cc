// DbxToSQL's rows go in as one COPY: every table holds, as psql prints it,
// exactly what one INSERT per in-use record gives, whatever the texts and
// numbers; a row the table refuses and a record with a character no stored
// text can hold stop the conversion with the layer's report and "end error",
// commit nothing and leave the connection fit for the next one.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/messages.h"
#include "product/search/table_conversion.h"
#include "product/tables/schema.h"
#include "tests/product/search/conversion_fixture.h"
#include "tests/support/pg_env.h"
#include "tests/support/scripted_boxes.h"

namespace {

using namespace conversiontest;
using tables::Column;
using tables::Field;
using tables::Role;
using tables::SqlType;

// Texts a record may hold: empty, second bytes 0x5C (ソ表能) and ones that
// are 0x5C once scrambled (コ繋), blanks, control
// bytes, ASCII quote, backslash and array marks, half-width kana, a lead
// byte with nothing behind it, bytes without a full-width form, and more
// than any field holds.
const char* const kTexts[] = {
    "",
    "\x83\x5C\x95\x5C\x94\x5C",
    "\x83\x51\x8C\x51",
    "  A B ",
    "\x01\t\n\r\x1B\x7F",
    "\\N'\"{},\\",
    "\xB6\xC5 \xB6\xC5",
    "AB\x83",
    "\xA0\xFD\xFE\xFF\x80",
    "\x8C\xDD\x8A\xB7\x95\x69\x83\x5C\x83\x5C\x83\x5C\x83\x5C\x83\x5C\x83\x5C\x83\x5C\x83\x5C\x83\x5C\x83\x5C"
    "\x83\x5C\x83\x5C\x83\x5C\x83\x5C\x83\x5C\x83\x5C\x83\x5C\x83\x5C\x83\x5C\x83\x5C\x83\x5C\x83\x5C\x83\x5C",
};
constexpr size_t kTextCount = sizeof kTexts / sizeof kTexts[0];

// A number the column holds, chosen by `pick`: zero, one, the largest the
// field and the column both take, and one in between.
void put_number(uint8_t* at, const Column& c, unsigned pick) {
  const int64_t column_max = c.type == SqlType::Int2 ? 32767 : c.type == SqlType::Int4 ? 2147483647 : 4294967295;
  auto unsigned_value = [&](int64_t field_max) {
    const int64_t top = std::min(field_max, column_max);
    const int64_t values[] = {0, 1, top, top / 3};
    return values[pick % 4];
  };
  switch (c.field) {
    case Field::U8: {
      const auto v = static_cast<uint8_t>(unsigned_value(255));
      std::memcpy(at, &v, 1);
      break;
    }
    case Field::U16: {
      const auto v = static_cast<uint16_t>(unsigned_value(65535));
      std::memcpy(at, &v, 2);
      break;
    }
    case Field::U32: {
      const auto v = static_cast<uint32_t>(unsigned_value(4294967295));
      std::memcpy(at, &v, 4);
      break;
    }
    case Field::I32: {
      const int32_t values[] = {0, -1, -2147483647 - 1, 2147483647};
      std::memcpy(at, &values[pick % 4], 4);
      break;
    }
    case Field::F64: {
      const double values[] = {0.0, -1.25, 2.505, 123456789.125};
      std::memcpy(at, &values[pick % 4], 8);
      break;
    }
    default:
      break;
  }
}

// Record `row` of `file`: every column of the image filled by the table's
// description, the keys unique, every fourth record not in use.
std::string make_record(const tables::TableSchema& table, const std::vector<Segment>& segments, uint32_t row,
                        size_t image_size) {
  std::string image(image_size, '\0');
  auto* record = reinterpret_cast<uint8_t*>(image.data());
  unsigned pick = row;
  for (const Column& c : table.columns) {
    ++pick;
    if (c.role == Role::Tempry) {
      record[c.offset] = row % 4 == 3 ? 1 : 0;
      continue;
    }
    if (c.role != Role::Data) continue;
    for (uint16_t e = 0; e < (c.is_array() ? c.elements() : 1); ++e) {
      uint8_t* at = record + c.offset + e * c.stride();
      if (c.field == Field::Text) {
        const char* text = kTexts[(pick + e) % kTextCount];
        std::strncpy(reinterpret_cast<char*>(at), text, c.length);  // NUL-filled, at most n bytes
      } else {
        put_number(at, c, pick + e);
      }
    }
  }
  put_key(record, segments, row + 1, table.file_no);
  return image;
}

// The table as psql prints it through COPY ... TO STDOUT: every value in
// COPY's own text form (NULL as \N, an empty text empty), rows sorted.
std::string psql_dump(const std::string& database, const std::string& table) {
  const testsupport::PgEnv& env = testsupport::pg_env();
  const std::string command = "PGHOST='" + env.host + "' PGPORT=" + env.port + " PGUSER=" + env.user +
                              " psql -X -q -v ON_ERROR_STOP=1 -d " + database + " -c 'COPY (SELECT * FROM " +
                              table + " t ORDER BY t::text) TO STDOUT'";
  FILE* out = popen(command.c_str(), "r");
  EXPECT_NE(out, nullptr);
  if (!out) return {};
  std::string text;
  char buf[65536];
  for (size_t n; (n = fread(buf, 1, sizeof buf, out)) > 0;) text.append(buf, n);
  const int status = pclose(out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  return text;
}

class DbxToSqlCopy : public ConversionTest {
 protected:
  std::string table_name(unsigned file) { return m_work->base()->Dbms1.TableName[file]; }
  std::string count_rows(unsigned file) { return m_db->exec("SELECT count(*) FROM " + table_name(file)); }

  // What the former conversion made of the keyed file: the table dropped
  // and made again, and one INSERT through the dispatcher for each in-use
  // record, in the order the file is read.
  void insert_each(unsigned file) {
    ASSERT_EQ(m_work->dbms(rec::DB_DROP_TABLE, file, 1), 0);
    ASSERT_EQ(m_work->dbms(rec::B_CREATE, file, 1), 0);
    FileSlot image = m_work->image(file);
    for (const std::string& keyed : m_work->read_keyed_file(file)) {
      std::memset(image.record, 0, image.record_size);
      std::memcpy(image.record, keyed.data(), keyed.size());
      if (file != 1 && image.record[image.record_size - 1] != 0) continue;
      ASSERT_EQ(m_work->dbms(rec::B_INSERT, file, 0), 0) << m_work->pcc()->MsgBuf;
    }
  }

  // `n` records with keys 1 to n and nothing else, all in use.
  std::vector<std::string> plain_records(unsigned file, uint32_t n) {
    auto segments = key_segments(m_work->block(), file);
    std::vector<std::string> out;
    for (uint32_t i = 1; i <= n; ++i) {
      std::string r(m_work->image(file).record_size, '\0');
      put_key(reinterpret_cast<uint8_t*>(r.data()), segments, i, file);
      out.push_back(r.substr(0, m_work->keyed_length(file)));
    }
    return out;
  }
};

TEST_F(DbxToSqlCopy, EveryTableHoldsWhatOneInsertPerRecordGave) {
  testsupport::ScriptedBoxes boxes;
  for (unsigned file = 1; file <= 14; ++file) {
    SCOPED_TRACE(testing::Message() << "file " << file);
    const tables::TableSchema& table = *tables::table_schema(file);
    // Nine: some keys are one digit wide.
    const uint32_t rows = file == 1 ? 1 : 9;
    auto segments = key_segments(m_work->block(), file);
    std::vector<std::string> keyed;
    size_t in_use = 0;
    for (uint32_t row = 0; row < rows; ++row) {
      std::string image = make_record(table, segments, row, m_work->image(file).record_size);
      // The member's keyed record ends before its in-use byte.
      if (file == 1 || file == 2 || image.back() == 0) ++in_use;
      keyed.push_back(image.substr(0, m_work->keyed_length(file)));
    }
    m_work->write_keyed_file(file, keyed);

    insert_each(file);
    const std::string inserted = psql_dump(m_db->name(), table_name(file));
    ASSERT_EQ(DbxToSQL(m_work->pcc(), 0, static_cast<uint8_t>(file)), TRUE) << m_work->pcc()->MsgBuf;
    const std::string copied = psql_dump(m_db->name(), table_name(file));
    EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), static_cast<long>(in_use));
    EXPECT_EQ(copied, inserted);
  }
  EXPECT_TRUE(boxes.shown().empty());
}

// A record the conversion cannot bring in, put in place of one of many
// plain ones, and what the layer's report of it says; a part ending in
// "line " goes on with the record's place in the file, the copy's line.
struct BadRecord {
  const char* what;
  unsigned file;
  void (*spoil)(std::string& record, const std::string& first);
  std::vector<std::string> report;
};

const BadRecord kBadRecords[] = {
    {"a key the table already holds", 2,
     [](std::string& r, const std::string& first) {
       std::memcpy(r.data() + offsetof(F020Record, f02010), first.data() + offsetof(F020Record, f02010),
                   sizeof F020Record{}.f02010);
     },
     {"duplicate key value", "COPY f020, line "}},
    {"a number beyond its int4 column", 5,
     [](std::string& r, const std::string&) {
       const uint32_t beyond = 0xFFFFFFFF;
       std::memcpy(r.data() + offsetof(F050Record, f05008), &beyond, 4);
     },
     {"out of range", "COPY f050, line ", "column f05008: \"4294967295\""}},
    {"a character no stored text can hold", 3,
     [](std::string& r, const std::string&) { std::memcpy(r.data() + offsetof(F030Record, f03002), "\xEE\xE2", 3); },
     {"[f030]", "[f03002]", "\xEE\xE2"}},
};

TEST_F(DbxToSqlCopy, ABadRecordCommitsNothingAndIsReported) {
  constexpr uint32_t kCount = 600;
  for (const BadRecord& bad : kBadRecords) {
    for (size_t at : {size_t{1}, size_t{kCount - 1}}) {
      SCOPED_TRACE(testing::Message() << bad.what << ", record " << at);
      m_work->write_keyed_file(bad.file, plain_records(bad.file, 40));
      {
        testsupport::ScriptedBoxes quiet;
        ASSERT_EQ(DbxToSQL(m_work->pcc(), 0, static_cast<uint8_t>(bad.file)), TRUE);
      }
      std::vector<std::string> records = plain_records(bad.file, kCount);
      bad.spoil(records[at], records[0]);
      m_work->write_keyed_file(bad.file, records);

      testsupport::ScriptedBoxes boxes({platform::win::IDOK, platform::win::IDOK, platform::win::IDOK});
      EXPECT_EQ(DbxToSQL(m_work->pcc(), 0, static_cast<uint8_t>(bad.file)), FALSE);
      EXPECT_EQ(count_rows(bad.file), "40");
      ASSERT_EQ(boxes.shown().size(), 2u);
      const std::string& report = boxes.shown()[0].text;
      for (std::string part : bad.report) {
        if (part.ends_with("line ")) part += std::to_string(at + 1);
        const size_t found = report.find(part);
        EXPECT_NE(found, std::string::npos) << part << " in " << report;
        if (found != std::string::npos && found + part.size() < report.size()) {
          EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(report[found + part.size()]))) << report;
        }
      }
      EXPECT_EQ(boxes.shown()[1].text, "end error");
      EXPECT_EQ(boxes.shown()[1].caption, "aa");
      EXPECT_NE(std::string(m_work->pcc()->MsgBuf).find(bad.report[0]), std::string::npos) << "kept for the caller";

      // The connection is fit for the next conversion.
      m_work->write_keyed_file(bad.file, plain_records(bad.file, 30));
      ASSERT_EQ(DbxToSQL(m_work->pcc(), 0, static_cast<uint8_t>(bad.file)), TRUE);
      EXPECT_EQ(count_rows(bad.file), "30");
    }
  }
}

// The table is made in the conversion's own transaction, so its rows go in
// frozen: the VACUUM ANALYZE behind the copy finds every page all-frozen,
// which a VACUUM of rows inserted plainly a moment ago leaves otherwise.
TEST_F(DbxToSqlCopy, TheRowsOfTheNewTableGoInFrozen) {
  m_db->exec("CREATE EXTENSION IF NOT EXISTS pg_visibility");
  m_work->write_keyed_file(3, plain_records(3, 3000));
  ASSERT_EQ(DbxToSQL(m_work->pcc(), 0, 3), TRUE);
  EXPECT_EQ(m_db->exec("SELECT count(*) FROM pg_visibility_map('f030') WHERE NOT all_frozen"), "0");
  EXPECT_NE(m_db->exec("SELECT count(*) FROM pg_visibility_map('f030')"), "0");

  // The same rows through one INSERT each, as the former conversion sent
  // them, and the same VACUUM ANALYZE: not frozen.
  insert_each(3);
  ASSERT_EQ(m_work->dbms(rec::DB_VACUUM_ANALYZE, 3, 0), 0);
  EXPECT_NE(m_db->exec("SELECT count(*) FROM pg_visibility_map('f030') WHERE NOT all_frozen"), "0");
}

}  // namespace
