// Fetched rows turned into record images.
#include "product/tables/row_to_rec.h"

#include <gtest/gtest.h>

#include <cmath>

#include "product/tables/stored_text.h"
#include "tests/product/tables/tables_support.h"

namespace {

using tablestest::put_row_text;
using tablestest::set_text;
using tablestest::Work;

using Row = std::vector<std::pair<std::string, std::string>>;

// The value column and the a-column of a text as the server hands them
// back: the a-column padded with blanks to n characters.
std::string value_of(const std::string& text, unsigned n) { return tables::stored_value(text.c_str(), n, n).value(); }
std::string map_of(const std::string& text, unsigned n) {
  std::string map = tables::stored_map(text.c_str(), n);
  map.resize(n, ' ');
  return map;
}

// The record area and RowExflag are not cleared between calls, so a field that a row does not name
// still holds what an earlier call left there. Several tests below rely on this.
void convert(Work& w, unsigned file, const Row& row) {
  put_row_text(*w.block, row);
  tables::row_to_record(w.connection(), file);
}

TEST(RowToRec, NumbersWithSeparatorsAnyCaseAndDecimals) {
  Work w;
  // The comma is dropped before the digits are read, so "1,234" gives 1234, and an empty value
  // gives 0. 4000000000 is above INT32_MAX and needs the unsigned 32-bit range.
  convert(w, 2, {{"F02001", "1,234"}, {"f02016", "4000000000"}, {"f02012", ""}});
  EXPECT_EQ(w.area->File02.Record.f02001, 1234);
  EXPECT_EQ(w.area->File02.Record.f02016, 4000000000u);
  EXPECT_EQ(w.area->File02.Record.f02012, 0);
  // Decimals are cut toward zero, not rounded: 2.99 gives 2. The -0.5 becomes a plain 0 in its
  // unsigned field.
  convert(w, 1, {{"f01004", "2.99"}, {"f01005", "2.75"}, {"f01002", "-0.5"}});
  EXPECT_EQ(w.area->File01.Record.f01004, 2);
  EXPECT_EQ(w.area->File01.Record.f01005, 2);
  EXPECT_EQ(w.area->File01.Record.f01002, 0u);
}

// Rows of one file in other orders, one after another: each entry goes to
// the column it names.
TEST(RowToRec, EachRowIsReadByItsOwnNamesWhateverCameBefore) {
  Work w;
  convert(w, 2, {{"f02001", "5"}, {"f02016", "7"}});
  convert(w, 2, {{"f02016", "9"}, {"f02001", "3"}});
  EXPECT_EQ(w.area->File02.Record.f02001, 3);
  EXPECT_EQ(w.area->File02.Record.f02016, 9u);
  // x02001 differs from a real column in its first letter alone, so its 8 must not reach f02001.
  // It also moves the real entries one place along, which a reader going by position would get
  // wrong.
  convert(w, 2, {{"x02001", "8"}, {"F02001", "4"}, {"f02016", "6"}});
  EXPECT_EQ(w.area->File02.Record.f02001, 4);
  EXPECT_EQ(w.area->File02.Record.f02016, 6u);
}

// A database value wider than its field (an int4 counter of 300 in an
// 8-bit field) is kept at the field's limit instead of wrapping to 44.
TEST(RowToRec, ValueTooWideForItsFieldSaturatesInsteadOfWrapping) {
  Work w;
  // An unsigned field stops at both ends: 300 becomes 255, -7 becomes 0 and 70000 becomes 65535.
  // The 255 fits exactly and must pass unchanged.
  convert(w, 1, {{"f01010", "300"}, {"f01011", "-7"}, {"f01005", "70000"}, {"f01012", "255"}});
  EXPECT_EQ(w.area->File01.Record.f01010, 255);
  EXPECT_EQ(w.area->File01.Record.f01011, 0);
  EXPECT_EQ(w.area->File01.Record.f01005, 65535);
  EXPECT_EQ(w.area->File01.Record.f01012, 255);
  // Array elements are limited one by one, so the 5 between two values out of range survives.
  // 2147483648 is just one above INT32_MAX.
  convert(w, 2, {{"f02026", "{-3000000000,5,2147483648}"}, {"wAmt01", "70000"}});
  EXPECT_EQ(w.area->File02.Record.f02026[0], INT32_MIN);
  EXPECT_EQ(w.area->File02.Record.f02026[1], 5);
  EXPECT_EQ(w.area->File02.Record.f02026[2], INT32_MAX);
  EXPECT_EQ(w.area->wAmt01, 65535);
}

TEST(RowToRec, NumberArrays) {
  Work w;
  w.area->File02.Record.f02022[5] = 99;
  convert(w, 2, {{"f02021", "{1,2,3,4,5,6}"}, {"f02022", "{7,8}"}});
  const uint8_t expected[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(std::memcmp(w.area->File02.Record.f02021, expected, 6), 0);
  EXPECT_EQ(w.area->File02.Record.f02022[0], 7);
  EXPECT_EQ(w.area->File02.Record.f02022[1], 8);
  EXPECT_EQ(w.area->File02.Record.f02022[5], 99);  // missing elements leave their fields

  std::string levels = "{";
  // Builds "{{0,200},{1,201},...,{29,229}}", thirty pairs. Element [i][1] must come out as 200 +
  // i, so a slip in either index shows in the checks.
  for (int i = 0; i < 30; ++i) levels += (i ? ",{" : "{") + std::to_string(i) + "," + std::to_string(200 + i) + "}";
  levels += "}";
  // 4294967295 is the largest unsigned 32-bit value and would not fit a signed read. The quotes
  // around the second element are not part of its number.
  convert(w, 1, {{"f010lv", levels}, {"f010sn", "{4294967295,\"1\"}"}});
  EXPECT_EQ(w.area->File01.Record.f010lv[0][1], 200);
  EXPECT_EQ(w.area->File01.Record.f010lv[29][0], 29);
  EXPECT_EQ(w.area->File01.Record.f010lv[29][1], 229);
  EXPECT_EQ(w.area->File01.Record.f010sn[0], 4294967295u);
  EXPECT_EQ(w.area->File01.Record.f010sn[1], 1u);
}

TEST(RowToRec, TextsAreRebuiltAndBroughtToTheirWidth) {
  Work w;
  auto& r = w.area->File03.Record;
  // Each text travels as an f-column with its a-column behind it. The kanji literal is split
  // before "A" because A is a hex digit, and the escape \xBF would otherwise swallow it.
  convert(w, 3,
          {{"f03001", "12"},
           {"f03002", value_of("ABC", 20)},
           {"a03002", map_of("ABC", 20)},
           {"f03003", value_of("\x8A\xBF"
                               "A",
                               15)},
           {"a03003", map_of("\x8A\xBF"
                             "A",
                             15)},
           {"f03004", value_of("", 10)},
           {"a03004", map_of("", 10)},
           {"tempry", "3"},
           {"exflag", "0"}});
  EXPECT_EQ(r.f03001, 12);
  // The length is the column's full width, not the three characters given: a short text is filled
  // up, and an empty one becomes ten characters of blanks.
  EXPECT_EQ(std::strlen(r.f03002), 20u);
  EXPECT_EQ(std::string(r.f03002).rfind("ABC", 0), 0u);
  EXPECT_EQ(std::strlen(r.f03003), 15u);
  EXPECT_EQ(std::string(r.f03003).rfind("\x8A\xBF"
                                        "A",
                                        0),
            0u);
  EXPECT_EQ(std::strlen(r.f03004), 10u);
  EXPECT_EQ(r.tempry, 3);
  // f03001 opens the record, and its 12 is stored low byte first.
  const uint8_t head[] = {0x0C, 0x00};
  EXPECT_EQ(std::memcmp(&r, head, 2), 0);
  // Both ABC and the kanji with its A take three bytes, so the filling starts at offset 3; the
  // empty text is filling from the start. Filling may be ASCII blanks or the Shift-JIS full-width
  // blank, bytes 0x81 0x40.
  for (const char* field : {r.f03002 + 3, r.f03003 + 3, r.f03004})
    EXPECT_EQ(std::string(field).find_first_not_of(" \x81\x40"), std::string::npos) << field;
}

TEST(RowToRec, AMissingPartnerLeavesTheFieldUntilTheNextEntryCutsIt) {
  Work w;
  auto& r = w.area->File02.Record;
  set_text(r.f02002, "OLD");
  // Without a02002 the value cannot be turned back into text, so NEW is not stored. As the last
  // entry of the row it does not even get the field padded.
  convert(w, 2, {{"f02002", value_of("NEW", 20)}});
  EXPECT_STREQ(r.f02002, "OLD");
  // With another entry behind it the field is brought to its width, though the partner is still
  // missing: OLD stays and gains trailing blanks.
  convert(w, 2, {{"f02002", value_of("NEW", 20)}, {"f02003", ""}});
  EXPECT_STREQ(r.f02002, "OLD                 ");
}

TEST(RowToRec, TextArraysAndTheirElements) {
  Work w;
  auto& r = w.area->File05.Record;
  set_text(r.f05011[3], "KEEP");
  std::string values = "{" + value_of("P1", 50) + "," + value_of("\x83\x5C", 50) + "," + value_of("", 50) + "}";
  // The maps are quoted as PostgreSQL writes array elements that contain blanks; the quotes keep
  // the padding part of the element.
  std::string maps = "{\"" + map_of("P1", 50) + "\",\"" + map_of("\x83\x5C", 50) + "\",\"" + map_of("", 50) + "\"}";
  convert(w, 5, {{"f05011", values}, {"a05011", maps}});
  EXPECT_EQ(std::string(r.f05011[0]).rfind("P1", 0), 0u);
  EXPECT_EQ(std::string(r.f05011[1]).rfind("\x83\x5C", 0), 0u);
  EXPECT_EQ(std::string(r.f05011[2]).find_first_not_of(" \x81\x40"), std::string::npos);
  EXPECT_STREQ(r.f05011[3], "KEEP");  // the array had three elements

  std::string work;
  // The index in brackets is padded with blanks and counts from zero, so [  2] is the third
  // element, returned without its quotes. An index past the end or a column the row lacks gives
  // null, and a name without an index gives the whole array text.
  const char* third = tables::row_array_value(*w.block, "a05011[  2]", work);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(std::string(third), map_of("", 50));
  EXPECT_EQ(tables::row_array_value(*w.block, "a05011[  3]", work), nullptr);
  EXPECT_EQ(std::string(tables::row_array_value(*w.block, "f05011", work)), values);
  EXPECT_EQ(tables::row_array_value(*w.block, "a05012", work), nullptr);
}

// An element whose partner list has run out has no map: its field keeps
// what it had, and so do the elements after it.
TEST(RowToRec, TextArrayElementsBeyondThePartnerListKeepTheirFields) {
  Work w;
  auto& r = w.area->File05.Record;
  // EXPECT_STREQ below also compares where the text ends, so these marks would fail if the fields
  // were merely padded to their width.
  set_text(r.f05011[1], "KEEP1");
  set_text(r.f05011[2], "KEEP2");
  std::string values = "{" + value_of("P1", 50) + "," + value_of("P2", 50) + "," + value_of("P3", 50) + "}";
  convert(w, 5, {{"f05011", values}, {"a05011", "{\"" + map_of("P1", 50) + "\"}"}});
  EXPECT_EQ(std::string(r.f05011[0]).rfind("P1", 0), 0u);
  EXPECT_STREQ(r.f05011[1], "KEEP1");
  EXPECT_STREQ(r.f05011[2], "KEEP2");
}

TEST(RowToRec, LockWordAndAggregates) {
  Work w;
  // A row without exflag must leave the lock word as it was, hence the 77 set beforehand.
  w.block->RowExflag = 77;
  convert(w, 6, {{"f06001", "1"}});
  EXPECT_EQ(w.block->RowExflag, 77u);
  // 4294967296 is 2^32, one too many for the word, and is held at 0xFFFFFFFF. Unlike the unsigned
  // record fields, where -7 gave 0, a -1 here also gives 0xFFFFFFFF.
  for (auto [text, expected] :
       {std::pair{"123456", 123456u}, {"0", 0u}, {"4294967296", 0xFFFFFFFFu}, {"-1", 0xFFFFFFFFu}}) {
    convert(w, 6, {{"exflag", text}});
    EXPECT_EQ(w.block->RowExflag, expected) << text;
  }
  convert(w, 5, {{"wAmt01", "12"}, {"WAMT02", "34"}, {"dAmt01", "1,234.5"}, {"damt05", "-2.25"}});
  EXPECT_EQ(w.area->wAmt01, 12);
  EXPECT_EQ(w.area->wAmt02, 34);
  EXPECT_EQ(w.area->dAmt01, 1234.5);
  EXPECT_EQ(w.area->dAmt05, -2.25);
  // The area still holds wAmt02 = 34 from the file 5 row above. File 8 takes dAmt02 but not
  // wAmt02, so the 9 is dropped.
  convert(w, 8, {{"dAmt02", "7"}, {"wAmt02", "9"}});
  EXPECT_EQ(w.area->dAmt02, 7.0);
  EXPECT_EQ(w.area->wAmt02, 34);  // not a name of table 8
}

// Number columns read as the C library reads a number's text: integers of
// any length, a minus zero, and texts that are no plain integer.
TEST(RowToRec, NumberTextsReadAsTheCLibraryReadsThem) {
  Work w;
  struct Case {
    const char* text;
    double expected;
  };
  // The 24-digit case is too long for a 64-bit integer, so summing up digits in one would
  // overflow. The last two cases have no digits at all and must give a plain zero.
  const Case cases[] = {{"7", 7.0},
                        {"-7", -7.0},
                        {"0012", 12.0},
                        {"123456789012345", 123456789012345.0},
                        {"-9007199254740993", -9007199254740992.0},  // 2^53 + 1 rounds to even
                        {"123456789012345678901234", 123456789012345678901234.0},
                        {"12 ", 12.0},
                        {"1,234", 1234.0},
                        {"", 0.0},
                        {"-", 0.0}};
  for (const Case& c : cases) {
    convert(w, 5, {{"dAmt01", c.text}});
    EXPECT_EQ(w.area->dAmt01, c.expected) << c.text;
    // 0.0 and -0.0 compare equal, so the sign has to be tested separately.
    if (c.expected == 0.0) {
      EXPECT_FALSE(std::signbit(w.area->dAmt01)) << c.text << " gave a negative zero";
    }
  }
  // Kept out of the table because the loop rejects a negative zero, which is the right result for
  // "-0".
  convert(w, 5, {{"dAmt01", "-0"}});
  EXPECT_EQ(w.area->dAmt01, 0.0);
  EXPECT_TRUE(std::signbit(w.area->dAmt01));
}

TEST(RowToRec, JoinedColumnsLandInTheirOwnTables) {
  Work w;
  // The column's name picks the record, not the file number passed in: f02001 in a file 5 row goes
  // to File02.
  convert(w, 5, {{"f05001", "3"}, {"f02001", "42"}, {"f02002", value_of("NAME", 20)}, {"a02002", map_of("NAME", 20)}});
  EXPECT_EQ(w.area->File05.Record.f05001, 3);
  EXPECT_EQ(w.area->File02.Record.f02001, 42);
  EXPECT_EQ(std::string(w.area->File02.Record.f02002).rfind("NAME", 0), 0u);
  convert(w, 4, {{"f06003", "9"}});
  EXPECT_EQ(w.area->File06.Record.f06003, 9);
}

TEST(RowToRec, OnlyTheFilesTables) {
  Work w;
  auto& r = w.area->File12.Record;
  r.f12001 = 5;
  convert(w, 12, {{"tempry", "1"}, {"exflag", "8"}, {"wAmt01", "2"}});
  EXPECT_EQ(r.f12001, 5u);
  EXPECT_EQ(r.tempry, 1);
  EXPECT_EQ(w.block->RowExflag, 8u);
  EXPECT_EQ(w.area->wAmt01, 2);

  // Files 15 and 51 and a row without entries must change nothing. The whole area is compared byte
  // by byte; RowExflag lies outside it in the block and is checked on its own, still 8 and not 9.
  auto before = std::make_unique<RecordArea>(*w.area);
  convert(w, 15, {{"tempry", "1"}, {"exflag", "9"}});
  convert(w, 51, {{"tempry", "1"}, {"exflag", "9"}});
  convert(w, 3, {});
  EXPECT_EQ(std::memcmp(before.get(), w.area.get(), sizeof(RecordArea)), 0);
  EXPECT_EQ(w.block->RowExflag, 8u);
}

}  // namespace
