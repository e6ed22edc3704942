// The fourteen tables on the real server: created by a role that owns
// them, filled from record images by INSERT and by COPY, read back by every
// key into images that match what was written.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "common/dbms/dbms_exports.h"
#include "platform/shm/shared_section.h"
#include "product/tables/field_io.h"
#include "product/tables/key_clauses.h"
#include "product/tables/keyed_statements.h"
#include "product/tables/rec_to_row.h"
#include "product/tables/row_to_rec.h"
#include "product/tables/schema.h"
#include "product/tables/sjis.h"
#include "product/tables/table_catalogue.h"
#include "shared/record_codes.h"
#include "tests/product/tables/tables_on_server.h"
#include "tests/product/tables/tables_support.h"
#include "tests/support/private_sections.h"

namespace {

using tables::Column;
using tables::Field;
using tables::Role;
using tables::SqlType;
using tablestest::OwnedSchema;
using tablestest::put_row_text;
using tablestest::set_text;
using tablestest::Work;

// Texts of every kind: ASCII with quote, backslash (yen) and tilde,
// half-width kana with voiced marks, kanji, NEC special characters, IBM
// extensions, characters whose second byte is 0x5C or 0x7C, hiragana.
const char* const kSamples[] = {
    "A'B\\C~\"{},",
    "\xB6\xDE\xB7\xDE\xCE\xDF\xB0\xC4",          // ｶﾞｷﾞﾎﾟｰﾄ
    "\x8A\xBF\x8E\x9A\x83\x5C\x95\x5C\x83\x7C",  // 漢字ソ表ポ
    "\x87\x40\x87\x41\x87\x8A\xFA\x40\xFA\x5C",  // ①②㈱ⅰ and an IBM kanji
    "x\x82\xA0y\x81\x5Fz",                       // xあy＼z
    "\x83\x5C",                                  // ソ alone
};

// The longest run of `text` that fits n bytes without splitting a
// character.
std::string fitted(const std::string& text, size_t n) {
  // `end` moves only past whole characters, so the cut cannot fall inside a two-byte one. For the
  // third sample, five two-byte characters, and n = 5, the loop stops at i = 2 + 2 = 4 because the
  // next character would need 6 bytes; with n = 1 the result is empty.
  size_t end = 0;
  for (size_t i = 0; i < text.size();) {
    size_t w = tables::is_lead_byte(text[i]) ? 2 : 1;
    if (i + w > n) break;
    i += w;
    end = i;
  }
  return text.substr(0, end);
}

// A double holds each 32-bit integer exactly, so one parameter type serves all the number fields
// and the cast decides which type is stored. Text and other kinds leave the bytes untouched.
void put(uint8_t* p, Field f, double v) {
  switch (f) {
    case Field::U8:
      tables::store(p, static_cast<uint8_t>(v));
      break;
    case Field::U16:
      tables::store(p, static_cast<uint16_t>(v));
      break;
    case Field::U32:
      tables::store(p, static_cast<uint32_t>(v));
      break;
    case Field::I32:
      tables::store(p, static_cast<int32_t>(v));
      break;
    case Field::F64:
      tables::store(p, v);
      break;
    default:
      break;
  }
}

// A value for element e of column c that fits both the field and the SQL
// type, different for every column.
double sample_number(const Column& c, size_t ci, size_t e) {
  // Column 2, element 1 gives 2 * 37 + 1 * 3 + 1 = 78.
  double base = static_cast<double>(ci * 37 + e * 3 + 1);
  switch (c.field) {
    case Field::U8:
      // Runs from 1 to 250, so it fits a byte and cannot be mistaken for the 0 of a zeroed image.
      return std::fmod(base, 250) + 1;
    case Field::U16:
      // The largest value is 30000 + 2699 = 32699, still under the 32767 that a signed two-byte
      // integer holds.
      return 30000 + std::fmod(base, 2700);
    case Field::U32:
      // The field is unsigned but the SQL type may be signed, so the SQL type sets the ceiling:
      // base may be at most 2767 for Int2.
      if (c.type == SqlType::Int2) return 30000 + base;
      // The first value stays under the Int4 maximum of 2147483647. The second lies above it but
      // within 32 unsigned bits, so a detour through a signed 32-bit number would show.
      return c.type == SqlType::Int4 ? 2000000000 + base : 4000000000.0 + base;
    case Field::I32:
      // Odd elements of an array go negative, staying above the minimum of -2147483648; a column
      // that is no array has only element 0 and gets the positive value.
      return e % 2 ? -2000000000 - base : base;
    case Field::F64:
      // A quarter is exact in binary, so the byte comparison after the round trip is not disturbed
      // by rounding of the sample itself.
      return base + 0.25;
    default:
      return 0;
  }
}

// Fills every column of table `file` that the image holds.
void fill(RecordArea& area, unsigned file, size_t variant = 0) {
  FileSlot slot = file_slot(area, file);
  const auto& table = *tables::table_schema(file);
  for (size_t ci = 0; ci < table.columns.size(); ++ci) {
    const Column& c = table.columns[ci];
    // A serial column keeps what the image had, because the server numbers those rows;
    // read_by_every_key puts the number in afterwards.
    if (c.field == Field::None || c.role == Role::Serial) continue;
    if (c.role == Role::Tempry) {
      slot.record[c.offset] = 0;  // rows the cursors see
      continue;
    }
    size_t count = c.is_array() ? c.elements() : 1;
    for (size_t e = 0; e < count; ++e) {
      uint8_t* p = slot.record + c.offset + e * c.stride();
      if (c.field == Field::Text) {
        // Column, element and variant choose the sample together, so neighbours differ: column 4,
        // element 1, variant 1 gives 6 % 6 = 0, the first sample.
        std::string text = fitted(kSamples[(ci + e + variant) % std::size(kSamples)], c.length);
        // The whole stride is cleared because the image is filled again for the next variant, and
        // a shorter text would otherwise keep the tail of a longer one.
        std::memset(p, 0, c.stride());
        std::memcpy(p, text.data(), text.size());
      } else {
        // Adding the variant to the column index raises base by 37, so two variants of a record
        // differ in their numbers too.
        put(p, c.field, sample_number(c, ci + variant, e));
      }
    }
  }
}

// Accepts any mix of single-byte and full-width blanks, and the empty string.
bool only_blanks(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == ' ') continue;
    // compare sees only the bytes that are left, so a lone 0x81 at the end does not match and the
    // answer is false. On a match this step and the loop's own pass both bytes.
    if (s.compare(i, 2, "\x81\x40") == 0) {
      ++i;
      continue;
    }
    return false;
  }
  return true;
}

// Every column the image holds reads back as written; texts come back
// at their full width, padded with blanks.
void expect_same_columns(unsigned file, const uint8_t* written, const uint8_t* read) {
  const auto& table = *tables::table_schema(file);
  for (const Column& c : table.columns) {
    if (c.field == Field::None) continue;
    SCOPED_TRACE(c.name);
    // The number is the server's choice, so it only has to be positive.
    if (c.role == Role::Serial) {
      int32_t serial;
      std::memcpy(&serial, read + c.offset, 4);
      EXPECT_GT(serial, 0);
      continue;
    }
    size_t count = c.is_array() ? c.elements() : 1;
    for (size_t e = 0; e < count; ++e) {
      const uint8_t* a = written + c.offset + e * c.stride();
      const uint8_t* b = read + c.offset + e * c.stride();
      if (c.field != Field::Text) {
        // Raw bytes are compared, so a double has to come back with the same bit pattern, not
        // merely close.
        EXPECT_EQ(std::memcmp(a, b, c.stride()), 0) << "element " << e;
        continue;
      }
      std::string original(reinterpret_cast<const char*>(a));
      std::string back(reinterpret_cast<const char*>(b));
      // Only single columns must come back at full width; for array elements the two checks below
      // accept a shorter text.
      if (!c.is_array()) {
        EXPECT_EQ(back.size(), c.length) << "element " << e;
      }
      EXPECT_EQ(back.substr(0, original.size()), original) << "element " << e;
      // substr throws when its start lies past the end, hence the smaller of the two sizes. If
      // `back` was cut short, the check above reports it and this one sees an empty rest.
      EXPECT_TRUE(only_blanks(back.substr(std::min(original.size(), back.size())))) << "element " << e;
    }
  }
}

// Sets the key buffer of every key from the record `r`.
using KeySetter = std::function<void(RecordArea& keys, const RecordArea& r)>;

// dst must be a real array, since sizeof a pointer would give the wrong length. The last byte is
// not written, so the terminator relies on a key buffer that was zeroed before.
#define COPY_TEXT(dst, src) std::memcpy(dst, src, sizeof(dst) - 1)

// The setter at index k belongs to key number k + 1, and the size of `keys` decides how many reads
// are made. An empty setter leaves the key buffer as it is.
struct TableCase {
  unsigned file;
  std::vector<KeySetter> keys;  // one per key number, from 1
};

// The setters copy from the image that was written, so the key looked up is that of a row known to
// exist.
const TableCase kCases[] = {
    {1, {[](RecordArea& k, const RecordArea& r) { k.File01.Key.f01001 = r.File01.Record.f01001; }}},
    {2,
     {[](RecordArea& k, const RecordArea& r) { k.File02.Key.f02001 = r.File02.Record.f02001; },
      [](RecordArea& k, const RecordArea& r) { COPY_TEXT(k.File02.Key.f02003, r.File02.Record.f02003); },
      [](RecordArea& k, const RecordArea& r) { COPY_TEXT(k.File02.Key.f02010, r.File02.Record.f02010); },
      [](RecordArea& k, const RecordArea& r) {
        // This key spans two fields, and both must come from the same record to lead to its row.
        COPY_TEXT(k.File02.Key.f02020, r.File02.Record.f02020);
        COPY_TEXT(k.File02.Key.f02007, r.File02.Record.f02007);
      }}},
    {3,
     {[](RecordArea& k, const RecordArea& r) { k.File03.Key.f03001 = r.File03.Record.f03001; },
      [](RecordArea& k, const RecordArea& r) { COPY_TEXT(k.File03.Key.f03003, r.File03.Record.f03003); },
      [](RecordArea& k, const RecordArea& r) { COPY_TEXT(k.File03.Key.f03004, r.File03.Record.f03004); }}},
    {4,
     {[](RecordArea& k, const RecordArea& r) { k.File04.Key.f04001 = r.File04.Record.f04001; },
      [](RecordArea& k, const RecordArea& r) { COPY_TEXT(k.File04.Key.f04003, r.File04.Record.f04003); },
      [](RecordArea& k, const RecordArea& r) { COPY_TEXT(k.File04.Key.f04004, r.File04.Record.f04004); }}},
    {5,
     {[](RecordArea& k, const RecordArea& r) { k.File05.Key.f05000 = r.File05.Record.f05000; },
      [](RecordArea& k, const RecordArea& r) { COPY_TEXT(k.File05.Key.f05002, r.File05.Record.f05002); },
      [](RecordArea& k, const RecordArea& r) { COPY_TEXT(k.File05.Key.f05006, r.File05.Record.f05006); }}},
    {6,
     {[](RecordArea& k, const RecordArea& r) {
        k.File06.Key.Key1 = {r.File06.Record.f06001, r.File06.Record.f06002};
      },
      [](RecordArea& k, const RecordArea& r) {
        // The same two fields as in key 1 but in the opposite order; the braces fill the members
        // by position.
        k.File06.Key.Key2 = {r.File06.Record.f06002, r.File06.Record.f06001};
      }}},
    {7,
     {[](RecordArea& k, const RecordArea& r) { k.File07.Key.f07000 = r.File07.Record.f07000; },
      [](RecordArea& k, const RecordArea& r) {
        k.File07.Key.f07001 = r.File07.Record.f07001;
        k.File07.Key.f07002 = r.File07.Record.f07002;
        k.File07.Key.f07003 = r.File07.Record.f07003;
      }}},
    {8, {[](RecordArea& k, const RecordArea& r) {
       k.File08.Key.f08001 = r.File08.Record.f08001;
       k.File08.Key.f08002 = r.File08.Record.f08002;
     }}},
    {9, {[](RecordArea& k, const RecordArea& r) {
       k.File09.Key.f09000 = r.File09.Record.f09000;
       COPY_TEXT(k.File09.Key.f09001, r.File09.Record.f09001);
     }}},
    {10,
     {[](RecordArea& k, const RecordArea& r) {
        k.File10.Key.f10001 = r.File10.Record.f10001;
        COPY_TEXT(k.File10.Key.f10003, r.File10.Record.f10003);
        k.File10.Key.f10004 = r.File10.Record.f10004;
        COPY_TEXT(k.File10.Key.f10006, r.File10.Record.f10006);
      },
      // Key 2 reads the key-1 fields.
      [](RecordArea& k, const RecordArea& r) {
        k.File10.Key.f10001 = r.File10.Record.f10001;
        COPY_TEXT(k.File10.Key.f10003, r.File10.Record.f10003);
        k.File10.Key.f10004 = r.File10.Record.f10004;
        COPY_TEXT(k.File10.Key.f10006, r.File10.Record.f10006);
      }}},
    // Table 11's keys have no WHERE clause: it is read in key order.
    {11, {nullptr, nullptr, nullptr}},
    {12, {[](RecordArea& k, const RecordArea& r) { k.File12.Key.f12001 = r.File12.Record.f12001; }}},
    {13, {[](RecordArea& k, const RecordArea& r) { k.File13.Key.f13001 = r.File13.Record.f13001; }}},
    {14, {[](RecordArea& k, const RecordArea& r) { k.File14.Key.f14001 = r.File14.Record.f14001; }}},
};

// Adds the read-back check shared by the insert and COPY tests. It needs the written record still
// in its image and the row still in the table.
class TablesOnServer : public tablestest::ServerTables {
 protected:
  // Reads by every key of the case and checks each image against `written`.
  void read_by_every_key(const TableCase& c, RecordArea& written) {
    // The server numbered the serial tables' rows: the newest is ours.
    if (c.file == 5) written.File05.Record.f05000 = std::stoi(db.value("SELECT max(f05000) FROM f050"));
    // This must precede the loop, because key 1 of tables 5 and 7 is copied from these fields. The
    // row must exist: max over an empty table is NULL, which arrives as "" and makes stoi throw.
    if (c.file == 7) written.File07.Record.f07000 = std::stoi(db.value("SELECT max(f07000) FROM f070"));
    for (size_t k = 0; k < c.keys.size(); ++k) {
      SCOPED_TRACE(testing::Message() << "key " << k + 1);
      // A fresh zeroed area for each key keeps a read that fills nothing from passing on the data
      // of the key before.
      auto back = std::make_unique<RecordArea>();
      if (c.keys[k]) c.keys[k](*back, written);
      ASSERT_TRUE(read(*back, c.file, static_cast<int>(k + 1))) << message.data();
      expect_same_columns(c.file, file_slot(written, c.file).record, file_slot(*back, c.file).record);
    }
  }

};

TEST_F(TablesOnServer, TheCreatingRoleOwnsTablesIndexesAndSequences) {
  std::string owner = db.value(
      "SELECT string_agg(DISTINCT r.rolname, ',') FROM pg_class c JOIN pg_namespace n "
      "ON n.oid = c.relnamespace JOIN pg_roles r ON r.oid = c.relowner WHERE n.nspname = '" +
      db.schema() + "'");
  // The names are joined after DISTINCT, so a second owner of any relation, index or sequence
  // would add a comma and another name.
  EXPECT_EQ(owner, OwnedSchema::kRole);
  // A superuser passes permission checks without owning anything, so the connected role must not
  // be one.
  EXPECT_EQ(db.value("SELECT rolsuper FROM pg_roles WHERE rolname = current_user"), "f");
  EXPECT_EQ(db.value("SELECT count(*) FROM pg_tables WHERE schemaname = '" + db.schema() + "'"), "14");
  EXPECT_EQ(db.value("SELECT count(*) FROM pg_indexes WHERE schemaname = '" + db.schema() + "'"), "28");
  // relkind 'S' picks the sequences, and the ORDER BY makes the joined text predictable. The names
  // follow PostgreSQL's pattern for serial columns, table_column_seq.
  EXPECT_EQ(db.value("SELECT string_agg(relname, ',' ORDER BY relname) FROM pg_class c JOIN pg_namespace n ON "
                     "n.oid = c.relnamespace WHERE relkind = 'S' AND n.nspname = '" +
                     db.schema() + "'"),
            "f050_f05000_seq,f070_f07000_seq");
  // Creating a table that exists fails at the server.
  EXPECT_NE(db.command(tables::create_statements(*w.block, 3)[0]), "");
}

TEST_F(TablesOnServer, EveryTableByInsertReadBackByEveryKey) {
  for (const TableCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "table " << c.file);
    fill(*w.area, c.file);
    insert(*w.area, c.file);
    read_by_every_key(c, *w.area);

    // From the second read on a round trip is exact to the byte.
    auto first = std::make_unique<RecordArea>();
    // Table 11 has no setter, so its read by key 1 starts from a zeroed key buffer.
    if (c.keys[0]) c.keys[0](*first, *w.area);
    ASSERT_TRUE(read(*first, c.file, 1));
    // The old row must go first: the read with key number 0 below is given no key values, so the
    // reinserted row has to be the only one.
    ASSERT_EQ(db.command(std::string("DELETE FROM ") + w.block->TableName[c.file]), "");
    insert(*first, c.file);
    auto second = std::make_unique<RecordArea>();
    ASSERT_TRUE(read(*second, c.file, 0));
    // DELETE does not set a sequence back, so the second row has a new number. Copying the first
    // number over takes this expected difference out of the comparison.
    if (c.file == 5) second->File05.Record.f05000 = first->File05.Record.f05000;
    if (c.file == 7) second->File07.Record.f07000 = first->File07.Record.f07000;
    FileSlot x = file_slot(*first, c.file), y = file_slot(*second, c.file);
    EXPECT_EQ(std::memcmp(x.record, y.record, x.record_size), 0);
  }
}

// Follows the order a COPY needs: start it, send one line per record, end the data, then finish.
// Queries on the table come only after that, when its rows are visible.
TEST_F(TablesOnServer, EveryTableByCopyLines) {
  for (const TableCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "table " << c.file);
    const char* name = w.block->TableName[c.file];
    const auto& table = *tables::table_schema(c.file);
    std::string copy = std::string("COPY ") + name;
    // With a column list the lines carry just those columns and the server fills the others with
    // their defaults; without one a line must carry every column.
    if (table.insert_columns) copy += std::string("(") + table.insert_columns + ")";
    std::strcpy(w.block->SqlBuffer, (copy + " FROM STDIN").c_str());
    ASSERT_EQ(layer(DBMS_COPY_IN, rec::DB_COPY_IN, c.file), 0) << message.data();
    for (size_t variant = 0; variant < 2; ++variant) {
      fill(*w.area, c.file, variant);
      // Each line is rendered and sent before the next fill overwrites the image.
      ASSERT_TRUE(tables::render_record(w.connection(), rec::DB_COPY_LINE, c.file, tables::kRenderCopy));
      ASSERT_EQ(layer(DBMS_PUTLINE, rec::DB_COPY_LINE, c.file), 0) << message.data();
    }
    ASSERT_EQ(layer(DBMS_PUTLINE_ENDING, rec::DB_COPY_DATA_END, c.file), 0) << message.data();
    ASSERT_EQ(layer(DBMS_ENDCOPY, rec::DB_COPY_FINISH, c.file), 0) << message.data();
    // COPY lines carry no lock.
    EXPECT_EQ(db.value(std::string("SELECT count(*) FROM ") + name + " WHERE exflag = 0"), "2");
    // The second line's record is the one still in the image; table 11
    // has no key that would pick it out.
    if (c.file != 11) read_by_every_key(c, *w.area);
  }
}

TEST_F(TablesOnServer, UpdateWritesTheRecordAndItsLock) {
  auto& r = w.area->File03.Record;
  r.f03001 = 7;
  set_text(r.f03002, "OLD");
  insert(*w.area, 3);

  w.area->File03.Key.f03001 = 7;
  set_text(r.f03002, "\x90\x56\x82\xB5\x82\xA2 NEW");  // 新しい NEW
  // The statement is prepared first and run by the layer call after it. 103 carries a lock bias:
  // 103 - 100 leaves base operation 3 with kBiasSingleWait.
  ASSERT_EQ(tables::keyed_update(w.connection(), 103, 3, 1), 0);
  ASSERT_EQ(layer(DBMS_UPDATE, 103, 3, 1), 0) << message.data();
  EXPECT_EQ(w.block->RowCount[3], 1u);
  auto back = std::make_unique<RecordArea>();
  back->File03.Key.f03001 = 7;
  ASSERT_TRUE(read(*back, 3, 1));
  // The biased update must leave its lock value on the row; the plain update below must bring it
  // back to 0.
  EXPECT_EQ(w.block->RowExflag, 31337u);
  // rfind with position 0 tests only the start of the text, because the column comes back padded
  // with blanks.
  EXPECT_EQ(std::string(back->File03.Record.f03002).rfind("\x90\x56\x82\xB5\x82\xA2 NEW", 0), 0u);

  // Without a lock bias the update releases the row.
  ASSERT_EQ(tables::keyed_update(w.connection(), rec::B_UPDATE, 3, 1), 0);
  ASSERT_EQ(layer(DBMS_UPDATE, rec::B_UPDATE, 3, 1), 0) << message.data();
  ASSERT_TRUE(read(*back, 3, 1));
  EXPECT_EQ(w.block->RowExflag, 0u);
}

// Rows of earlier samples stay in the table, so by the last round the text key has to pick one row
// out of six.
TEST_F(TablesOnServer, AKeyWithEveryKindOfCharacterFindsItsRow) {
  auto& r = w.area->File02.Record;
  for (const char* sample : kSamples) {
    SCOPED_TRACE(sample);
    // The record starts zeroed, so the rows are numbered 1 to 6.
    r.f02001 = static_cast<uint16_t>(r.f02001 + 1);
    set_text(r.f02003, fitted(sample, 15).c_str());
    // The row number as text gives each row its own value for key 3.
    set_text(r.f02010, std::to_string(r.f02001).c_str());
    // Doubling the sample puts more text right behind its last character: for the last one the
    // bytes are 83 5C 83 5C, where a 0x5C taken for a backslash would damage what follows.
    set_text(r.f02006, (std::string(sample) + sample).c_str());
    set_text(r.f02023[7], sample);
    insert(*w.area, 2);

    auto back = std::make_unique<RecordArea>();
    set_text(back->File02.Key.f02003, r.f02003);
    ASSERT_TRUE(read(*back, 2, 2)) << "the text key finds its row";
    auto& b = back->File02.Record;
    EXPECT_EQ(b.f02001, r.f02001);
    // The text comes back padded, so it is cut to the written length before comparing.
    EXPECT_EQ(std::string(b.f02003).substr(0, std::strlen(r.f02003)), r.f02003);
    EXPECT_EQ(std::string(b.f02006).substr(0, std::strlen(r.f02006)), r.f02006);
    EXPECT_EQ(std::string(b.f02023[7]).substr(0, std::strlen(sample)), sample);
  }
}

TEST_F(TablesOnServer, AnUnanalysedTableCountsItsRows) {
  // A table of its own name, so that no other schema's table answers.
  std::string name = "est" + std::to_string(getpid());
  ASSERT_EQ(db.command("DROP TABLE f060"), "");  // frees the index names
  // The calls below take the table's name from the block, so changing it here makes them work on
  // the new table.
  std::strcpy(w.block->TableName[6], name.c_str());
  ASSERT_EQ(tables::TableCreate(0, "tables", message.data(), w.block.get(), rec::B_CREATE, 6, 0), 0);
  for (int i = 1; i <= 3; ++i) {
    w.area->File06.Record = {static_cast<uint16_t>(i), 1, 0, 0};
    insert(*w.area, 6);
  }
  // The server has no estimate yet (-1 on current servers), which must not
  // read as four billion rows.
  EXPECT_EQ(db.value("SELECT reltuples FROM pg_class WHERE relname = '" + name + "'"), "-1");
  tables::row_estimate_statement(*w.block, 6);
  ASSERT_EQ(layer(DBMS_STAT, rec::B_STAT, 6, 1), 0) << message.data();
  EXPECT_EQ(w.block->RowCount[6], 3u);
  // ANALYZE stores a real estimate, so the same request is now answered with the server's figure
  // and must still give 3.
  ASSERT_EQ(db.command("ANALYZE " + name), "");
  tables::row_estimate_statement(*w.block, 6);
  ASSERT_EQ(layer(DBMS_STAT, rec::B_STAT, 6, 1), 0) << message.data();
  EXPECT_EQ(w.block->RowCount[6], 3u);
}

}  // namespace
