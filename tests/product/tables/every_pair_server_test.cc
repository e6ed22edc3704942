// Every double-byte pair that code page 932 defines, through every road a
// record takes to the real server and back: a single INSERT, an UPDATE by
// key, COPY lines, reads by the number key and by the text key. The
// characters are told apart by glibc's iconv (CP932), not by our tables:
// what comes back is the same character or the write is refused, a code
// that a Unicode -> CP932 conversion writes (what a dealer can type) comes
// back byte for byte, and a keyed read answers its own character only.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "product/tables/keyed_statements.h"
#include "shared/work_area.h"
#include "tests/product/tables/tables_on_server.h"
#include "tests/support/cp932_pairs.h"

namespace {

using tablestest::set_text;
using testsupport::Cp932;
using testsupport::every_pair;
using testsupport::hex;
using testsupport::never_carried;
using testsupport::Pair;
using testsupport::Tally;


class EveryPair : public tablestest::ServerTables {
 protected:
  // The text of a field read back, without the blanks the column added.
  static std::string first_pair(const char* field) { return std::string(field, 2); }

  // The row of pair i (number i + 1) of table 2 or 3, read by its number key.
  std::unique_ptr<RecordArea> read_number(unsigned file, size_t i) {
    auto back = std::make_unique<RecordArea>();
    const auto number = static_cast<uint16_t>(i + 1);
    if (file == 2) back->File02.Key.f02001 = number;
    if (file == 3) back->File03.Key.f03001 = number;
    EXPECT_TRUE(read(*back, file, 1)) << message.data();
    return back;
  }

  Cp932 cp932;
  const std::vector<Pair> pairs = every_pair(cp932);
};

TEST_F(EveryPair, EachRoadGivesTheSameCharacterOrRefusesIt) {
  ASSERT_EQ(pairs.size(), 9604u);
  size_t typed = 0;
  for (const Pair& p : pairs) typed += p.typed;
  ASSERT_EQ(typed, 9206u);

  // INSERT, read back by the number key.
  Tally inserted, updated, copied;
  std::vector<bool> stored(pairs.size());
  auto& r = w.area->File02.Record;
  for (size_t i = 0; i < pairs.size(); ++i) {
    std::memset(&r, 0, sizeof r);
    r.f02001 = static_cast<uint16_t>(i + 1);
    set_text(r.f02010, std::to_string(i + 1).c_str());
    set_text(r.f02003, pairs[i].code.c_str());
    set_text(r.f02006, ("A" + pairs[i].code + "\xB1").c_str());  // a letter and ｱ beside it
    if (!tables::render_record(w.connection(), rec::B_INSERT, 2, tables::kRenderInsert)) {
      EXPECT_STREQ(w.block->SqlBuffer, "") << hex(pairs[i].code);
      inserted.refuse(pairs[i]);
      continue;
    }
    ASSERT_EQ(layer(DBMS_INSERT, rec::B_INSERT, 2), 0) << message.data();
    stored[i] = true;
  }
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (!stored[i]) continue;
    auto back = read_number(2, i);
    inserted.count(pairs[i], first_pair(back->File02.Record.f02003), cp932);
    const std::string mixed = back->File02.Record.f02006;
    EXPECT_EQ(mixed.substr(0, 1) + mixed.substr(3, 1), "A\xB1") << hex(pairs[i].code);
    EXPECT_EQ(cp932.decode(mixed.substr(1, 2)), pairs[i].character) << hex(pairs[i].code);
  }
  inserted.print("insert");

  // Read by the text key: every row it answers holds the same character,
  // and a character that cannot be stored answers none.
  int other_character = 0;
  for (size_t i = 0; i < pairs.size(); ++i) {
    auto key = std::make_unique<RecordArea>();
    set_text(key->File02.Key.f02003, pairs[i].code.c_str());
    const uint32_t rows = read_first(*key, 2, 2);
    EXPECT_EQ(rows != 0, stored[i]) << hex(pairs[i].code);
    if (rows == 0) continue;
    const std::string answered = pairs[key->File02.Record.f02001 - 1].character;
    if (answered != pairs[i].character) {
      ++other_character;
      ADD_FAILURE() << hex(pairs[i].code) << " answered the row of " << hex(pairs[key->File02.Record.f02001 - 1].code);
    }
  }
  std::cout << "keyed reads answering another character: " << other_character << "\n";

  // UPDATE by the number key: the character moves into another column.
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (!stored[i]) continue;
    auto& u = w.area->File02.Record;
    std::memset(&u, 0, sizeof u);
    u.f02001 = static_cast<uint16_t>(i + 1);
    set_text(u.f02010, std::to_string(i + 1).c_str());
    set_text(u.f02002, pairs[i].code.c_str());
    w.area->File02.Key.f02001 = u.f02001;
    ASSERT_EQ(tables::keyed_update(w.connection(), rec::B_UPDATE, 2, 1), 0);
    ASSERT_EQ(layer(DBMS_UPDATE, rec::B_UPDATE, 2, 1), 0) << message.data();
    auto back = read_number(2, i);
    updated.count(pairs[i], first_pair(back->File02.Record.f02002), cp932);
  }
  updated.print("update");

  // COPY lines into another table, read back by its number key.
  std::strcpy(w.block->SqlBuffer, (std::string("COPY ") + w.block->TableName[3] + " FROM STDIN").c_str());
  ASSERT_EQ(layer(DBMS_COPY_IN, rec::DB_COPY_IN, 3), 0) << message.data();
  std::vector<bool> copied_in(pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    auto& c = w.area->File03.Record;
    std::memset(&c, 0, sizeof c);
    c.f03001 = static_cast<uint16_t>(i + 1);
    set_text(c.f03003, pairs[i].code.c_str());
    if (!tables::render_record(w.connection(), rec::DB_COPY_LINE, 3, tables::kRenderCopy)) {
      copied.refuse(pairs[i]);
      continue;
    }
    ASSERT_EQ(layer(DBMS_PUTLINE, rec::DB_COPY_LINE, 3), 0) << message.data();
    copied_in[i] = true;
  }
  ASSERT_EQ(layer(DBMS_PUTLINE_ENDING, rec::DB_COPY_DATA_END, 3), 0) << message.data();
  ASSERT_EQ(layer(DBMS_ENDCOPY, rec::DB_COPY_FINISH, 3), 0) << message.data();
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (!copied_in[i]) continue;
    auto back = read_number(3, i);
    copied.count(pairs[i], first_pair(back->File03.Record.f03003), cp932);
  }
  copied.print("copy");

  for (const Tally* t : {&inserted, &copied}) {
    EXPECT_EQ(t->altered, 0);
    EXPECT_EQ(t->refused_codes, never_carried());
  }
  EXPECT_EQ(updated.altered, 0);
  EXPECT_EQ(other_character, 0);
}

// A refused character is named with its table and column in the work
// area's message buffer, and nothing is rendered.
TEST(RefusedCharacter, IsNamedWithItsTableAndColumn) {
  auto work = std::make_unique<PCC>();
  tables::table_name_set(work->Dbms1);
  work->Dbms1.ShowMessage = 0;
  set_text(work->RecordArea1.File03.Record.f03002, "\x82\x60\xFA\x49");  // Ａⅹ
  ASSERT_FALSE(tables::render_record({&work->Dbms1, &work->RecordArea1, work.get()}, rec::B_INSERT, 3,
                                     tables::kRenderInsert));
  EXPECT_STREQ(work->Dbms1.SqlBuffer, "");
  const std::string text = work->MsgBuf;
  EXPECT_NE(text.find("f030"), std::string::npos) << text;
  EXPECT_NE(text.find("f03002"), std::string::npos) << text;
  EXPECT_NE(text.find("\xFA\x49"), std::string::npos) << text;
}

}  // namespace
