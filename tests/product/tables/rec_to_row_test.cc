// Record images rendered as UPDATE, INSERT, SET lists and COPY lines.
#include "product/tables/rec_to_row.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>

#include "product/tables/sjis.h"
#include "tests/product/tables/tables_support.h"

namespace {

using tables::kRenderCopy;
using tables::kRenderInsert;
using tables::kRenderSetList;
using tables::kRenderUpdate;
using tablestest::scramble;
using tablestest::set_text;
using tablestest::wide_blanks;
using tablestest::Work;

// The buffer is filled with "untouched" first, so a call that reports success without writing
// anything shows up in the returned text. Refusals are tested by calling render_record directly,
// because this helper expects success.
std::string render(Work& w, int32_t function_no, unsigned file, int mode) {
  std::strcpy(w.block->SqlBuffer, "untouched");
  EXPECT_TRUE(tables::render_record(w.connection(), function_no, file, mode));
  return w.sql();
}

TEST(RecToRow, TableSixInEveryMode) {
  Work w;
  // A non-zero id makes it visible which calls write it into exflag.
  w.block->SessionId = 123456;
  w.area->File06.Record = {5, 7, 1, 0};
  EXPECT_EQ(render(w, 3, 6, kRenderUpdate),
            "UPDATE f060 SET f06001 = '5', f06002 = '7', f06003 = '1', tempry = '0', exflag = '0'");
  // The function number decides exflag: 103 and 202 write the SessionId, while 3 and 2 write 0.
  EXPECT_EQ(render(w, 103, 6, kRenderUpdate),
            "UPDATE f060 SET f06001 = '5', f06002 = '7', f06003 = '1', tempry = '0', exflag = '123456'");
  EXPECT_EQ(render(w, 2, 6, kRenderInsert), "INSERT INTO f060 VALUES( '5', '7', '1', '0', '0');");
  EXPECT_EQ(render(w, 202, 6, kRenderInsert), "INSERT INTO f060 VALUES( '5', '7', '1', '0', '123456');");
  // A COPY line carries bare values, with a tab between columns and a newline at the end, and no
  // quotes or statement head.
  EXPECT_EQ(render(w, 47, 6, kRenderCopy), "5\t7\t1\t0\t0\n");
  // The SET list alone has no "UPDATE f060 SET" head, and its exflag is 0 even under function 103,
  // which writes the SessionId in update mode.
  EXPECT_EQ(render(w, 103, 6, kRenderSetList), " f06001 = '5', f06002 = '7', f06003 = '1', tempry = '0', exflag = '0'");
}

// Expands the shorthand of the expected statements: "~n" the stored form of
// an empty char(n) text; "{k~n}" an array of k of them; "{k\"}" an array of
// k empty maps; "{k#}" k zeros; "{k%}" k zeros with two decimals.
std::string expand(const std::string& pattern) {
  std::string out;
  for (size_t i = 0; i < pattern.size();) {
    // Reads the decimal number at `at` and moves `at` past it, so the caller goes on with the
    // character after the digits.
    auto number = [&](size_t& at) {
      size_t end = pattern.find_first_not_of("0123456789", at);
      int n = std::stoi(pattern.substr(at, end - at));
      at = end;
      return n;
    };
    if (pattern[i] == '~') {
      ++i;
      out += scramble(wide_blanks(number(i)));
    } else if (pattern[i] == '{' && std::isdigit(static_cast<unsigned char>(pattern[i + 1]))) {
      // Only a brace followed by a digit is shorthand; any other is copied as it stands. "{30~19}"
      // gives k = 30, kind '~' and n = 19, so 30 elements of 19 full-width blanks, or 38 bytes
      // each.
      ++i;
      int k = number(i);
      char kind = pattern[i++];
      // Only '~' carries a width. After the other kinds the closing brace follows at once, so
      // there is no number to read.
      int n = kind == '~' ? number(i) : 0;
      ++i;  // the closing brace
      out += '{';
      for (int e = 0; e < k; ++e) {
        if (e) out += ',';
        out += kind == '~' ? scramble(wide_blanks(n)) : kind == '"' ? "\"\"" : kind == '#' ? "0" : "0.00";
      }
      out += '}';
    } else {
      out += pattern[i++];
    }
  }
  return out;
}

// The SET list of an empty record of every table, column by column.
TEST(RecToRow, UpdateOfAnEmptyRecordOfEveryTable) {
  // The entries are found by position, table n at index n - 1, so their order must not change.
  // f05000 and f07000 are missing because an UPDATE leaves the serial columns out, and f010lv has
  // 60 zeros because it is 30 pairs.
  const char* const expected[] = {
      "UPDATE f010 SET f01001 = '0', f01002 = '0', f01003 = '0', f01004 = '0.00', f01005 = '0.00', f01006 = '0', "
      "f01007 = '0', f01008 = '0', f01009 = '0', f01010 = '0', f01011 = '0', f01012 = '0', f010id = '{30~19}', "
      "a010id = '{30\"}', f010pw = '{30~19}', a010pw = '{30\"}', f010lv = '{60#}', f010sn = '{30#}', dummy = ' ', "
      "exflag = '0'",
      "UPDATE f020 SET f02001 = '0', f02002 = '~20', a02002 = '', f02003 = '~15', a02003 = '', f02004 = '~6', "
      "a02004 = '', f02005 = '~20', a02005 = '', f02006 = '~50', a02006 = '', f02007 = '~12', a02007 = '', "
      "f02008 = '~12', a02008 = '', f02009 = '~13', a02009 = '', f02010 = '~19', a02010 = '', f02011 = '~19', "
      "a02011 = '', f02012 = '0', f02013 = '~20', a02013 = '', f02014 = '~6', a02014 = '', f02015 = '0', "
      "f02016 = '0', f02020 = '~12', a02020 = '', f02021 = '{6#}', f02022 = '{6#}', f02023 = '{50~64}', "
      "a02023 = '{50\"}', f02024 = '{50~110}', a02024 = '{50\"}', f02025 = '{50~36}', a02025 = '{50\"}', "
      "f02026 = '{50#}', f02027 = '{50#}', tempry = '0', exflag = '0'",
      "UPDATE f030 SET f03001 = '0', f03002 = '~20', a03002 = '', f03003 = '~15', a03003 = '', f03004 = '~10', "
      "a03004 = '', tempry = '0', exflag = '0'",
      "UPDATE f040 SET f04001 = '0', f04002 = '~20', a04002 = '', f04003 = '~15', a04003 = '', f04004 = '~10', "
      "a04004 = '', tempry = '0', exflag = '0'",
      "UPDATE f050 SET f05001 = '0', f05002 = '~26', a05002 = '', f05003 = '~20', a05003 = '', f05004 = '0', "
      "f05005 = '0', f05006 = '~26', a05006 = '', f05007 = '0', f05008 = '0', f05009 = '~19', a05009 = '', "
      "f05010 = '~10', a05010 = '', f05011 = '{4~50}', a05011 = '{4\"}', f05012 = '~28', a05012 = '', "
      "f05013 = '~28', a05013 = '', f05014 = '0', tempry = '0', exflag = '0'",
      "UPDATE f060 SET f06001 = '0', f06002 = '0', f06003 = '0', tempry = '0', exflag = '0'",
      "UPDATE f070 SET f07001 = '0', f07002 = '0', f07003 = '0', f07004 = '~7', a07004 = '', f07005 = '~19', "
      "a07005 = '', f07006 = '~30', a07006 = '', f07007 = '~18', a07007 = '', f07008 = '~18', a07008 = '', "
      "f07009 = '~10', a07009 = '', f07010 = '~10', a07010 = '', f07011 = '~3', a07011 = '', f07012 = '~3', "
      "a07012 = '', f07013 = '~3', a07013 = '', tempry = '0', exflag = '0'",
      "UPDATE f080 SET f08001 = '0', f08002 = '0', f08003 = '0', f08004 = '0', f08005 = '~26', a08005 = '', "
      "f08006 = '0', f08007 = '0', f08008 = '0', f08009 = '0', f08010 = '~26', a08010 = '', f08011 = '0', "
      "f08012 = '~19', a08012 = '', f08013 = '~10', a08013 = '', f08014 = '{4~50}', a08014 = '{4\"}', "
      "f08015 = '~28', a08015 = '', tempry = '0', exflag = '0'",
      "UPDATE f090 SET f09000 = '0', f09001 = '~26', a09001 = '', f09002 = '0', f09003 = '0', tempry = '0', "
      "exflag = '0'",
      "UPDATE f100 SET f10001 = '0', f10002 = '~20', a10002 = '', f10003 = '~10', a10003 = '', f10004 = '0', "
      "f10005 = '~20', a10005 = '', f10006 = '~10', a10006 = '', f10007 = '0', f10008 = '~20', a10008 = '', "
      "tempry = '0', exflag = '0'",
      "UPDATE f110 SET f11001 = '0', f11002 = '0', f11003 = '0', f11004 = '~12', a11004 = '', f11005 = '~24', "
      "a11005 = '', f11006 = '{4%}', f11007 = '0', tempry = '0', exflag = '0'",
      "UPDATE f120 SET f12001 = '0', f12002 = '~10', a12002 = '', tempry = '0', exflag = '0'",
      "UPDATE f130 SET f13001 = '0', tempry = '0', exflag = '0'",
      "UPDATE f140 SET f14001 = '0', tempry = '0', exflag = '0'",
  };
  Work w;
  for (unsigned file = 1; file <= 14; ++file)
    EXPECT_EQ(render(w, 3, file, kRenderUpdate), expand(expected[file - 1])) << "table " << file;
}

TEST(RecToRow, TextsGoOutInTheirStoredForm) {
  Work w;
  auto& r = w.area->File03.Record;
  r.f03001 = 12;
  set_text(r.f03002, "");                 // empty: n blanks, an empty map
  set_text(r.f03003, "ABCDEFGHIJKLMNO");  // n single bytes: exactly 2n, no padding
  set_text(r.f03004,
           "\x8A\xBF"
           "A");  // 漢A
  // The plain A is stored as its full-width form, two bytes like the kanji before it.
  std::string a_wide = "\x82\x60";
  // The a-columns hold one digit for each byte of the original text: 1 for a single-byte character
  // and 0 for each half of a double-byte one. The three bytes of 漢A give "001", and its text is
  // two characters plus 8 blanks to fill 10.
  std::string expected =
      "UPDATE f030 SET f03001 = '12', f03002 = '" + scramble(wide_blanks(20)) + "', a03002 = ''" + ", f03003 = '" +
      scramble(
          "\x82\x60\x82\x61\x82\x62\x82\x63\x82\x64\x82\x65\x82\x66\x82\x67\x82\x68\x82\x69"
          "\x82\x6A\x82\x6B\x82\x6C\x82\x6D\x82\x6E") +
      "', a03003 = '" + scramble("111111111111111") + "', f03004 = '" + scramble("\x8A\xBF" + a_wide + wide_blanks(8)) +
      "', a03004 = '" + scramble("001") + "', tempry = '0', exflag = '0'";
  EXPECT_EQ(render(w, 3, 3, kRenderUpdate), expected);
}

TEST(RecToRow, SerialTablesNameTheirColumnsAndLeaveTheSerialOut) {
  Work w;
  // A value in the serial field, which must not reach the INSERT: the server numbers the row
  // itself.
  w.area->File05.Record.f05000 = 99;
  std::string insert = render(w, 2, 5, kRenderInsert);
  // rfind with position 0 can match only at the start, so this tests how the statement begins. The
  // columns have to be named because one of the table's columns is left out.
  EXPECT_EQ(insert.rfind("INSERT INTO f050(f05001,f05002,a05002,f05003,a05003,f05004,f05005,f05006,a05006,f05007,"
                         "f05008,f05009,a05009,f05010,a05010,f05011,a05011,f05012,a05012,f05013,a05013,f05014,"
                         "tempry,exflag) VALUES( '0',",
                         0),
            0u);
  // The column list names 24 columns, and each value has two quotes, whether it is a number, a
  // text or an array.
  EXPECT_EQ(std::count(insert.begin(), insert.end(), '\''), 2 * 24);
  EXPECT_EQ(render(w, 3, 5, kRenderUpdate).find("f05000"), std::string::npos);
  EXPECT_EQ(render(w, 2, 7, kRenderInsert).rfind("INSERT INTO f070(f07001,f07002,", 0), 0u);
}

TEST(RecToRow, BaseInformationArraysFillerAndFloats) {
  Work w;
  auto& r = w.area->File01.Record;
  r.f01001 = 1;
  // Stored as a whole number but written with two decimals, as '255.00'.
  r.f01004 = 255;
  r.f01005 = 0;
  r.f01010 = 7;
  // Each row i holds i and 100 + i, so the flattened array must read 0,100,1,101 and end in
  // 29,129. Swapped indexes would change that order.
  for (int i = 0; i < 30; ++i) {
    r.f010lv[i][0] = static_cast<uint8_t>(i);
    r.f010lv[i][1] = static_cast<uint8_t>(100 + i);
    // Counts down from above the signed 32-bit range, so both a signed rendering and a wrong
    // element order would show.
    r.f010sn[i] = 4000000000u - i;
  }
  std::string update = render(w, 3, 1, kRenderUpdate);
  EXPECT_NE(update.find(" f01004 = '255.00', f01005 = '0.00',"), std::string::npos);
  EXPECT_NE(update.find(" f01010 = '7',"), std::string::npos);
  EXPECT_NE(update.find(" f010lv = '{0,100,1,101,2,102,"), std::string::npos);
  EXPECT_NE(update.find(",29,129}', f010sn = '{4000000000,3999999999,"), std::string::npos);
  EXPECT_NE(update.find(", dummy = ' ', exflag = '0'"), std::string::npos);
  // Table 1 has no tempry column; its filler named dummy stands before exflag instead.
  EXPECT_EQ(update.find("tempry"), std::string::npos);

  std::string copy = render(w, 47, 1, kRenderCopy);
  EXPECT_NE(copy.find("\t \t0\n"), std::string::npos);  // dummy, exflag
  // 19 tabs separate 20 columns: f01001 to f01012, the six array columns, dummy and exflag. The
  // commas inside the arrays don't count as separators.
  EXPECT_EQ(std::count(copy.begin(), copy.end(), '\t'), 19);
}

TEST(RecToRow, SignedArraysOfTheMemberTable) {
  Work w;
  w.area->File02.Record.f02026[0] = -5;
  // The last of 50 elements, at the top of the signed 32-bit range. The check that tempry follows
  // it directly shows that the array ends there.
  w.area->File02.Record.f02027[49] = 2147483647;
  std::string update = render(w, 3, 2, kRenderUpdate);
  EXPECT_NE(update.find(" f02026 = '{-5,0,"), std::string::npos);
  EXPECT_NE(update.find(",0,2147483647}', tempry = '0'"), std::string::npos);
}

// An empty text element must not leave an empty slot between two commas
// of the a-array: the server refuses "{,}" as a malformed array.
TEST(RecToRow, EmptyArrayElementsStayElements) {
  Work w;
  // Only the second of four elements is filled, so there are empty ones both before and after it.
  // Each empty map is written as a pair of double quotes.
  set_text(w.area->File05.Record.f05011[1], "AB");
  std::string update = render(w, 3, 5, kRenderUpdate);
  std::string maps = " a05011 = '{\"\"," + scramble("11") + ",\"\",\"\"}',";
  EXPECT_NE(update.find(maps), std::string::npos);
}

TEST(RecToRow, OtherFilesAndModes) {
  Work w;
  // The table name is made from the file number even for a file without a column list: 51 gives
  // f510, as 6 gives f060.
  EXPECT_EQ(render(w, 3, 51, kRenderUpdate), "UPDATE f510 SET");
  EXPECT_EQ(render(w, 2, 51, kRenderInsert), "INSERT INTO f510 VALUES();");
  std::strcpy(w.block->SqlBuffer, "kept");
  // Two kinds of refusal differ in what they leave behind. An unknown mode keeps the buffer as it
  // was, while a COPY line for file 51 empties it.
  EXPECT_FALSE(tables::render_record(w.connection(), 3, 6, 4));
  EXPECT_EQ(w.sql(), "kept");
  EXPECT_FALSE(tables::render_record(w.connection(), 47, 51, kRenderCopy));
  EXPECT_EQ(w.sql(), "");
}

TEST(RecToRow, TablesElevenToFourteenRenderWholeRows) {
  Work w;
  auto& r = w.area->File11.Record;
  r.f11001 = 1;
  // 2.5 and -1.25 are exact in binary, so their two-decimal forms don't depend on rounding.
  r.f11006[0] = 2.5;
  r.f11006[3] = -1.25;
  r.tempry = 3;
  std::string insert = render(w, 2, 11, kRenderInsert);
  EXPECT_EQ(insert.rfind("INSERT INTO f110 VALUES( '1', '0', '0', '", 0), 0u);
  // After the array come f11007, tempry with the 3 set above, and exflag.
  EXPECT_NE(insert.find(", '{2.50,0.00,0.00,-1.25}', '0', '3', '0');"), std::string::npos);

  w.area->File13.Record.f13001 = 9;
  // The image has no room for f13002: an INSERT writes it empty, an UPDATE
  // leaves it alone.
  EXPECT_EQ(render(w, 2, 13, kRenderInsert),
            "INSERT INTO f130 VALUES( '9', '" + scramble(wide_blanks(18)) + "', '', '0', '0');");
  // The three values here against five in the INSERT are why the counts in the random test below
  // are taken separately for each mode.
  EXPECT_EQ(render(w, 3, 13, kRenderUpdate), "UPDATE f130 SET f13001 = '9', tempry = '0', exflag = '0'");
}

// Whatever bytes a record holds (malformed double-byte characters, lone
// lead bytes, quotes, controls), every value stays inside its literal: the
// statement has exactly one literal per value, each well-formed.
TEST(RecToRow, NoRecordCanEndALiteralEarly) {
  // The seed is fixed, so a failing record comes up again in the next run.
  std::mt19937 rng(20240601);
  // Besides quotes and lead bytes, the list holds the characters that separate things elsewhere:
  // tab and newline in COPY lines, and braces, commas and double quotes in arrays.
  const char tricky[] = {'\'', '\x81', '\x9F', '\xE0', '\xFC', '\\',   '\t',  '\n',
                         '"',  '{',    '}',    ',',    '\x7F', '\xA0', '\xFD'};
  Work w;
  for (int round = 0; round < 40; ++round) {
    for (unsigned file = 1; file <= 14; ++file) {
      FileSlot slot = file_slot(*w.area, file);
      // Fills the whole record image, numbers included. About two bytes in three come from the
      // tricky list, so awkward neighbours are frequent.
      for (uint32_t i = 0; i < slot.record_size; ++i)
        slot.record[i] = rng() % 3 ? static_cast<uint8_t>(tricky[rng() % sizeof tricky]) : static_cast<uint8_t>(rng());
      const tables::TableSchema& table = *tables::table_schema(file);
      // The number of values in a full row, as an INSERT or COPY line writes it. Zero means that
      // the record can't be rendered at all.
      size_t values = tables::row_items(table, slot.record, 0, true).size();
      if (values == 0) {
        // A character no stored text can hold: nothing is rendered.
        for (int mode : {kRenderUpdate, kRenderInsert, kRenderCopy}) {
          EXPECT_FALSE(tables::render_record(w.connection(), 2, file, mode));
          // The buffer must be empty as well, so that no part of a row, and nothing from the round
          // before, is left to run.
          EXPECT_STREQ(w.block->SqlBuffer, "");
        }
        continue;
      }
      for (int mode : {kRenderUpdate, kRenderInsert}) {
        ASSERT_TRUE(tables::render_record(w.connection(), 2, file, mode));
        bool closed = false;
        auto lits = tablestest::literals(w.sql(), &closed);
        ASSERT_TRUE(closed) << "file " << file;
        // With false, row_items leaves out what an UPDATE doesn't write. For table 13 that makes 3
        // values instead of 5.
        size_t expected = mode == kRenderInsert ? values : tables::row_items(table, slot.record, 0, false).size();
        ASSERT_EQ(lits.size(), expected) << "file " << file;
        for (const std::string& lit : lits) {
          ASSERT_EQ(lit.find('\''), std::string::npos);
          for (size_t i = 0; i < lit.size(); ++i) {
            // A lead byte takes the next byte with it. As the last byte of a literal it would pair
            // with the closing quote, and the text would run on into the statement.
            if (!tables::is_lead_byte(lit[i])) continue;
            ASSERT_LT(i + 1, lit.size()) << "a lead byte would swallow the closing quote";
            // The increment also steps over the trail byte, which may itself look like a lead byte
            // and must not be tested as one.
            ASSERT_TRUE(tables::is_trail_byte(lit[++i]));
          }
        }
      }
      ASSERT_TRUE(tables::render_record(w.connection(), 47, file, kRenderCopy));
      std::string line = w.sql();
      // A raw tab inside a value would add a column to the line, so the count has to be exactly
      // one less than the number of values.
      EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), static_cast<long>(values - 1));
      // The first newline must also be the last byte; an earlier one would split the row in two.
      EXPECT_EQ(line.find('\n'), line.size() - 1);
    }
  }
}

}  // namespace
