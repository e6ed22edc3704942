/*
 * Checks two lookups keyed by a kind (group) and a variant (detail): product_code_text turns one
 * code into its display text, and product_code_list gives the title and rows of a picker. The two
 * do not cover the same kinds, so each has its own table of kinds without an answer, which comes
 * as an empty optional or a null pointer. A code that a covered kind does not know still converts,
 * to an error text such as 異常. Lengths are bytes, two for a full-width character, so the texts
 * need a double-byte encoding.
 */
#include "product/pickers/code_lists.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using pickers::product_code_list;
using pickers::product_code_text;

// The blanks in text count: kind 21/2 code 1 must give 掛売 with three blanks on either side, 10
// bytes, while the picker row of that kind holds the bare 4 bytes.
struct Conversion {
  int group, detail, code;
  const char* text;
};

// One case or more per kind, with the irregular ones each kind has.
const Conversion kConversions[] = {
    {1, 0, 1, "昭和"},           {1, 7, 5, "不明"},          {1, 1, 6, "異常"},           {1, 3, 0, "    "},
    {2, 0, 3, "法人"},           {2, 0, 4, "異常"},          {3, 0, 3, "ファイル"},       {3, 0, 1, "  異常  "},
    {6, 0, 2, "ＥＳＣＰ"},       {7, 0, 1, "ローマ字"},      {8, 0, 2, " 可 "},           {12, 0, 1, "    行毎    "},
    {12, 0, 5, "今回毎(親毎)"},  {12, 0, 7, "    異常    "}, {13, 0, 2, "４捨５入"},       {20, 0, 2, "リース売上"},
    {21, 2, 1, "   掛売   "},    {21, 2, 9, "  消費税  "},   {21, 2, 3, "   異常   "},     {21, 3, 8, "入金値引き"},
    {21, 5, 8, "支払値引き"},    {21, 5, 9, "  その他  "},   {22, 2, 3, " 商品値引 "},     {22, 4, 5, "  破損  "},
    {22, 4, 6, "  異常  "},      {23, 0, 3, " 異状 "},       {31, 0, 0, "　"},             {31, 0, 1, "○"},
    {31, 0, 2, "×"},            {31, 0, 3, "▼"},           {31, 0, 4, "？"},             {34, 0, 2, "訂正"},
    {35, 0, 6, "翌々々々々月"},  {35, 0, 0, "            "}, {36, 0, 4, "店渡"},           {37, 0, 3, "地区、カナ      "},
    {38, 0, 9, "不要"},          {38, 0, 2, "異常"},         {39, 0, 4, "集金(約束手形)"}, {39, 0, 6, "異常"},
    {40, 0, 11, "鹿児島"},       {40, 0, 87, "宮    "},      {40, 0, 244, "      "},       {40, 0, 101, "異  常"},
    {40, 0, 241, "仮番号"},      {41, 0, 1, "小　　　型"},   {41, 0, 6, "異      常"},     {42, 0, 7, " -  "},
    {42, 0, 99, "他  "},         {43, 0, 3, "事・適"},       {43, 0, 4, "異  常"},         {44, 0, 2, "バ　ン          "},
    {44, 0, 15, "幌  型          "}, {44, 0, 35, "否 箱 型        "}, {44, 0, 81, "PWｹﾞｰﾄ付ｳｲﾝｸﾞﾊﾞﾝ"},
    {44, 0, 50, "      異常      "}, {45, 0, 3, "ＬＰＧ  "},  {45, 0, 4, " 異  常 "},       {46, 0, 3, "優良"},
    {62, 0, 0, "                "}, {62, 0, 1, "基本      (1884)"}, {62, 0, 2, "会員      (11308)"},
    {62, 0, 20, "          (  12)"}, {62, 0, 21, "     異  常     "}, {75, 0, 2, " 締日毎 "},    {75, 0, 9, "  異常  "},
    {78, 1, 3, "支払順"},        {78, 1, 5, "地区順"},       {78, 3, 2, "50音順"},         {78, 6, 2, "キー順"},
    {78, 6, 3, " 異常 "},        {85, 0, 2, " 手入力 "},
};

TEST(ProductCodeListsTest, ConvertsEveryKindAsWritten) {
  for (const Conversion& c : kConversions) {
    SCOPED_TRACE(testing::Message() << "kind " << c.group << "/" << c.detail << " code " << c.code);
    auto text = product_code_text(c.group, c.detail, c.code);
    // An empty optional has to stop the test here, because the next line dereferences it.
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, c.text);
  }
}

TEST(ProductCodeListsTest, KindsAndVariantsWithoutAConverter) {
  // Kind 4 has a picker but no converter; 21/1, 21/4, 22/3 and 78/2 have neither.
  const std::pair<int, int> none[] = {{4, 0}, {21, 1}, {21, 4}, {22, 3}, {78, 2}, {78, 5}, {0, 0}, {5, 0},
                                      {9, 0}, {14, 0}, {32, 0}, {47, 0}, {61, 0}, {63, 0}, {76, 0}, {86, 0}, {255, 0}};
  for (auto [group, detail] : none) EXPECT_FALSE(product_code_text(group, detail, 1)) << group << "/" << detail;
}

TEST(ProductCodeListsTest, KindsAndVariantsWithoutAPicker) {
  // 1/0, 75/0 and 78/1 convert codes in the table above and yet have no picker, so a null list
  // does not mean an unknown kind.
  const std::pair<int, int> none[] = {{1, 0}, {1, 2}, {21, 1}, {21, 4}, {22, 3}, {75, 0}, {78, 1}, {78, 2},
                                      {0, 0}, {5, 0}, {10, 0}, {33, 0}, {50, 0}, {70, 0}, {84, 0}, {200, 0}};
  for (auto [group, detail] : none) EXPECT_EQ(product_code_list(group, detail), nullptr) << group << "/" << detail;
}

TEST(ProductCodeListsTest, PickersShowTheirRowsInOrder) {
  const pickers::CodeList* era = product_code_list(1, 1);
  ASSERT_NE(era, nullptr);
  EXPECT_EQ(era->title, "生年月日 年号 選択");
  ASSERT_EQ(era->rows.size(), 5u);
  EXPECT_EQ(era->rows[4].text, "不明");

  const pickers::CodeList* tax = product_code_list(12, 0);
  ASSERT_NE(tax, nullptr);
  // Row positions are not codes: row 0 holds code 2 and row 2 holds code 6. The count is asserted
  // first because an index past the last row would be undefined.
  ASSERT_EQ(tax->rows.size(), 3u);
  EXPECT_EQ(tax->rows[0].code, 2);
  EXPECT_EQ(tax->rows[2].code, 6);

  const pickers::CodeList* cash = product_code_list(21, 2);
  ASSERT_NE(cash, nullptr);
  EXPECT_EQ(cash->rows[0].text, "掛売");

  const pickers::CodeList* truth = product_code_list(31, 0);
  ASSERT_NE(truth, nullptr);
  EXPECT_EQ(truth->rows[2].text, "情");

  const pickers::CodeList* offices = product_code_list(40, 0);
  ASSERT_NE(offices, nullptr);
  ASSERT_EQ(offices->rows.size(), 105u);
  EXPECT_EQ(offices->rows[0].text, "      ");
  // The codes jump: rows 101 and 104 hold 241 and 244, while code 101 itself converts to an error
  // text.
  EXPECT_EQ(offices->rows[101].code, 241);
  EXPECT_EQ(offices->rows[104].code, 244);
  EXPECT_EQ(offices->rows[104].text, "      ");

  const pickers::CodeList* shapes = product_code_list(44, 0);
  ASSERT_NE(shapes, nullptr);
  ASSERT_EQ(shapes->rows.size(), 61u);
  EXPECT_EQ(shapes->rows[1].code, 2);
  EXPECT_EQ(shapes->rows[10].text, "？？パワーゲート");
  // The rows are not in code order: with codes rising from 2 at row 1, row 60 would hold at least
  // 61, not 48.
  EXPECT_EQ(shapes->rows[60].code, 48);

  const pickers::CodeList* files = product_code_list(62, 0);
  ASSERT_NE(files, nullptr);
  ASSERT_EQ(files->rows.size(), 20u);
  EXPECT_EQ(files->rows.back().text.size(), 16u);
}

// Every text of a kind has the kind's width; the exceptions are the ones
// the product has always had.
TEST(ProductCodeListsTest, EveryTextOfAKindHasItsWidth) {
  struct Width {
    int group, detail;
    size_t width;
  };
  // A new row must be padded to the width of its kind in bytes. The 12 of kind 12, for example,
  // fits 今回毎(親毎), five full-width characters and two brackets.
  const Width kinds[] = {{1, 1, 4},  {2, 0, 4},  {3, 0, 8},  {4, 0, 8},  {6, 0, 8},  {7, 0, 8},  {8, 0, 4},
                         {12, 0, 12}, {13, 0, 8}, {20, 0, 10}, {21, 2, 4}, {21, 3, 10}, {21, 5, 10}, {22, 2, 10},
                         {22, 4, 8},  {23, 0, 6},  {31, 0, 2},  {34, 0, 4},  {35, 0, 12}, {36, 0, 4},  {37, 0, 16},
                         {38, 0, 4},  {39, 0, 14}, {40, 0, 6},  {41, 0, 10}, {42, 0, 4},  {43, 0, 6},  {44, 0, 16},
                         {45, 0, 8},  {46, 0, 4},  {62, 0, 16}, {78, 3, 6},  {78, 6, 6},  {85, 0, 8}};
  for (const Width& k : kinds) {
    const pickers::CodeList* list = product_code_list(k.group, k.detail);
    ASSERT_NE(list, nullptr) << k.group;
    for (const auto& row : list->rows) {
      // This text takes 4 + 6 + 7 = 17 bytes, one more than the kind's 16.
      if (k.group == 62 && row.code == 2) continue;  // a five-digit record size
      EXPECT_EQ(row.text.size(), k.width) << k.group << "/" << int(row.code);
    }
    EXPECT_EQ(list->rows.back().text.size(), k.width);
  }
}

}  // namespace
