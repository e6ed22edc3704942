// Every kind of the product's code lists against a table of its own: the
// picker's title and every row in order, and the converter's text for
// every code 0-255 of every variant. The names are written here as the
// suite's users know them and padded here, so a renamed office, shape or
// any other text fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "product/pickers/code_lists.h"

namespace {

using pickers::product_code_list;
using pickers::product_code_text;

// The text holds the padding too, as rows are compared byte for byte.
struct Row {
  int code;
  std::string text;
};

// A name left-aligned and padded with single-byte blanks to `width`.
std::string pad(const std::string& name, size_t width) { return name + std::string(width - name.size(), ' '); }

// Widths count bytes, with two for a full-width character and one for a half-width one: "大分" at
// width 6 gets two blanks, while "PWｹﾞｰﾄ付ｳｲﾝｸﾞﾊﾞﾝ" fills 16 exactly. No name may be longer than
// the width, because pad() subtracts unsigned sizes and would then ask for an enormous string.
std::vector<Row> padded(size_t width, const std::vector<std::pair<int, const char*>>& names) {
  std::vector<Row> out;
  for (auto [code, name] : names) out.push_back({code, pad(name, width)});
  return out;
}

// What the converter must answer for a code, tried in this order: a known text, then for code 0
// the zero text or blanks, then `other`. Kind 12 shows all three: 4 gives "   現場毎   ", 0 gives
// twelve blanks and 7 gives "    異常    ".
struct Converter {
  // Used only to build the blanks for code 0. The other texts are written out in full and may
  // differ in length, as in kind 39, whose names take 14 bytes and whose error text takes 4.
  size_t width;
  // Kind 31 sets this: its code 0 gives one full-width blank, which is not the same bytes as two
  // single ones.
  std::optional<std::string> zero;   // none: `width` blanks
  std::map<int, std::string> known;  // besides the picker's rows (or instead, with own_texts)
  // The answer for codes that are neither known nor 0, up to 255.
  std::string other;
  // Set where list and converter word the same code differently: kind 31 lists code 1 as "正" but
  // converts it to "○".
  bool own_texts = false;  // the picker's rows are not the converter's
};

// One entry covers a group together with the variants that share its texts. A group whose variants
// differ has several entries, as 21 does for 2, 3 and 5. Either side may be absent: kind 4 has
// only a picker, kind 75 only a converter.
struct Kind {
  int group;
  // An empty list makes the test loop run zero times, so title and rows are then not compared.
  std::vector<int> picker_details;     // {} : no picker; {-1}: any
  std::vector<int> converter_details;  // {} : no converter; {-1}: any
  std::string title;
  // In the order the picker shows them, which need not be the order of the codes.
  std::vector<Row> rows;
  Converter converter;
};

// Codes run without a gap from 0 to 100 and go on from 241 to 244. The converter must answer the
// codes between and above these with kind 40's error text.
const std::vector<Row> kOffices = padded(
    6, {{0, ""},         {1, "大分"},     {2, "宮崎"},     {3, "北九州"},   {4, "福岡"},     {5, "久留米"},
        {6, "筑豊"},     {7, "熊本"},     {8, "長崎"},     {9, "佐世保"},   {10, "佐賀"},    {11, "鹿児島"},
        {12, "大島"},    {13, "広島"},    {14, "福山"},    {15, "鳥取"},    {16, "島根"},    {17, "岡山"},
        {18, "山口"},    {19, "香川"},    {20, "愛媛"},    {21, "徳島"},    {22, "高知"},    {23, "沖縄"},
        {24, "宮古"},    {25, "八重山"},  {26, "和歌山"},  {27, "姫路"},    {28, "神戸"},    {29, "なにわ"},
        {30, "大阪"},    {31, "富山"},    {32, "石川"},    {33, "四日市"},  {34, "三重"},    {35, "岐阜"},
        {36, "浜松"},    {37, "静岡"},    {38, "尾張"},    {39, "三河"},    {40, "和泉"},    {41, "奈良"},
        {42, "京都"},    {43, "滋賀"},    {44, "山梨"},    {45, "栃木"},    {46, "群馬"},    {47, "水戸"},
        {48, "所沢"},    {49, "熊谷"},    {50, "岩手"},    {51, "福井"},    {52, "土浦"},    {53, "多摩"},
        {54, "名古屋"},  {55, "沼津"},    {56, "大宮"},    {57, "習志野"},  {58, "横浜"},    {59, "八王子"},
        {60, "練馬"},    {61, "品川"},    {62, "足立"},    {63, "秋田"},    {64, "庄内"},    {65, "山形"},
        {66, "松本"},    {67, "長野"},    {68, "長岡"},    {69, "新潟"},    {70, "川崎"},    {71, "相模"},
        {72, "千葉"},    {73, "袖ヶ浦"},  {74, "八戸"},    {75, "青森"},    {76, "いわき"},  {77, "福島"},
        {78, "宮城"},    {79, "旭川"},    {80, "北見"},    {81, "釧路"},    {82, "帯広"},    {83, "室蘭"},
        {84, "函館"},    {85, "札幌"},    {86, "厳原"},    {87, "宮"},      {88, "豊橋"},    {89, "熊"},
        {90, "尾張小"},  {91, "山"},      {92, "群"},      {93, "岡"},      {94, "高"},      {95, "静"},
        {96, "野田"},    {97, "湘南"},    {98, "その他"},  {99, "不明"},    {100, "宇都宮"}, {241, "仮番号"},
        {242, "廃車処"}, {243, "二輪"},   {244, ""}});

// The order is the picker's own and matters: 2, 3 and 80 come before 1. Codes 49 to 79, 91 to 98
// and everything above 99 have no row, so the converter must give kind 44's error text for them.
// Sorting this table by code would break the row-by-row comparison.
const std::vector<Row> kShapes = padded(
    16, {{0, ""},
         {2, "バ　ン"},
         {3, "ダンプ"},
         {80, "ウイング"},
         {87, "平ボデー"},
         {21, "トラクタ"},
         {19, "トレーラ"},
         {20, "ｾﾐﾄﾚｰﾗｰ"},
         {16, "ﾌﾙ･ﾄﾚｰﾗｰ"},
         {1, "箱　型"},
         {83, "？？パワーゲート"},
         {4, "ｷｬﾌﾞｵｰﾊﾞ"},
         {7, "ﾋﾟｯｸｱｯﾌﾟ"},
         {8, "ﾎﾞﾝﾈｯﾄ"},
         {9, "冷蔵冷凍"},
         {86, "冷凍バン"},
         {81, "PWｹﾞｰﾄ付ｳｲﾝｸﾞﾊﾞﾝ"},
         {82, "簡易冷却ウイング"},
         {88, "観音車"},
         {89, "観音ウイング"},
         {90, "低床ｴｱｻｽウイング"},
         {85, "ｴｱｻｽﾊﾟﾜｰｹﾞｰﾄ"},
         {84, "精密機械輸送車"},
         {31, "ｺﾝﾃﾅﾌﾙﾄﾚｰﾗ"},
         {27, "ｺﾝﾃﾅ専用車"},
         {15, "幌  型"},
         {14, "ｺﾝｸﾘｰﾄﾐｷｻ"},
         {41, "タンク車"},
         {44, "ﾀﾝｸ･ｾﾐﾄﾚｰﾗ"},
         {18, "ｸﾚｰﾝ車"},
         {12, "清掃車"},
         {99, "その他"},
         {5, "St･ワゴン"},
         {6, "ｵｰﾄﾊﾞｲ"},
         {10, "消防車"},
         {11, "救急車"},
         {13, "塵芥車"},
         {17, "穴掘建柱"},
         {22, "ﾀｲﾔ･ﾛｰﾗ"},
         {23, "グレーダ"},
         {24, "ﾎﾟｰﾙ･ﾄﾚｰﾗ"},
         {25, "ｷｬﾌﾞｵｰﾊﾞﾄﾗｸﾀ"},
         {26, "ｼｮﾍﾞﾙﾛｰﾀﾞ"},
         {28, "ｱｽﾌｧﾙﾄﾌｨﾆｯｼｭ"},
         {29, "高所作業車"},
         {30, "糞尿車"},
         {32, "粉粒体運搬車"},
         {33, "架線修理車"},
         {34, "ﾎｲｰﾙ･ｸﾚｰﾝ"},
         {35, "否 箱 型"},
         {36, "血液輸送車"},
         {37, "販売車"},
         {38, "霊柩車"},
         {39, "ﾘﾔｰｴﾝｼﾞﾝ"},
         {40, "ｷｬﾝﾋﾟﾝｸﾞ車"},
         {42, "ﾌｫｰｸﾘﾌﾄ"},
         {43, "放送宣伝車"},
         {45, "ｸﾚｰﾝ用台車"},
         {46, "教習車"},
         {47, "散水車"},
         {48, "身体障害者輸送車"}});

// These names are centred in 10 bytes, which pad() cannot do because it fills on the right only,
// so the blanks are typed out: three on each side of "現金", two on each side of "振込み".
const std::vector<Row> kTransactions = {{1, "   現金   "}, {2, "  振込み  "}, {3, "  小切手  "},
                                        {4, "   手形   "}, {5, "   相殺   "}, {6, "振込手数料"},
                                        {7, "消費税調整"}, {8, "入金値引き"}, {9, "  その他  "}};

// Variant 5 of group 21 differs from variant 3 in one name. The list is copied first, so the
// shared table keeps its own wording.
std::vector<Row> payments() {
  std::vector<Row> rows = kTransactions;
  // Codes start at 1, so index 7 is the row with code 8.
  rows[7].text = "支払値引き";
  return rows;
}

// Each entry reads: group, picker variants, converter variants, title, rows, then the converter's
// width, zero text, further texts, error text and, if needed, own_texts. An empty pair of braces
// in the zero place means blanks of that width. Group 62 is left out because its texts are built
// from labels and sizes and have a test of their own.
const std::vector<Kind>& kinds() {
  // Built at the first call, when the tables above are already initialised, and then shared by the
  // tests.
  static const std::vector<Kind> k = {
      {1, {1}, {-1}, "生年月日 年号 選択", {{1, "昭和"}, {2, "平成"}, {3, "大正"}, {4, "明治"}, {5, "不明"}},
       {4, {}, {}, "異常"}},
      {2, {-1}, {-1}, "性別 選択", {{1, " 男 "}, {2, " 女 "}, {3, "法人"}}, {4, {}, {}, "異常"}},
      {3, {-1}, {-1}, "出力装置 選択", {{2, "印刷装置"}, {3, "ファイル"}}, {8, {}, {}, "  異常  "}},
      {4, {-1}, {}, "出力装置 選択", {{1, "  画面  "}, {2, "印刷装置"}}, {}},
      {6, {-1}, {-1}, "印刷装置タイプ 選択", {{1, "５５７７"}, {2, "ＥＳＣＰ"}}, {8, {}, {}, "  異常  "}},
      {7, {-1}, {-1}, "変換方式 選択", {{1, "ローマ字"}, {2, "ひらがな"}}, {8, {}, {}, "  異常  "}},
      {8, {-1}, {-1}, "重複インスタンス 選択", {{1, "不可"}, {2, " 可 "}}, {4, {}, {}, "異常"}},
      {12, {-1}, {-1}, "消費税計算区分 選択", {{2, "   伝票毎   "}, {3, "   今回毎   "}, {6, "    なし    "}},
       {12, {}, {{1, "    行毎    "}, {4, "   現場毎   "}, {5, "今回毎(親毎)"}}, "    異常    "}},
      {13, {-1}, {-1}, "消費税まるめ区分 選択", {{1, "切り捨て"}, {2, "４捨５入"}, {3, "切り上げ"}},
       {8, {}, {}, "  異常  "}},
      {20, {-1}, {-1}, "売上区分 選択", {{1, " 商品売上 "}, {2, "リース売上"}}, {10, {}, {}, "   異常   "}},
      {21, {2}, {2}, "取引区分 選択", {{1, "掛売"}, {2, "現売"}},
       {10, {}, {{1, "   掛売   "}, {2, "   現売   "}, {8, "消費税現金"}, {9, "  消費税  "}}, "   異常   ", true}},
      {21, {3}, {3}, "取引区分 選択", kTransactions, {10, {}, {}, "   異常   "}},
      {21, {5}, {5}, "取引区分 選択", payments(), {10, {}, {}, "   異常   "}},
      {22, {2}, {2}, "伝票区分 選択",
       {{1, "   売上   "}, {2, "   返品   "}, {3, " 商品値引 "}, {4, " サンプル "}, {5, "その他売上"}},
       {10, {}, {}, "   異常   "}},
      {22, {4}, {4}, "伝票区分 選択", {{1, "  仕入  "}, {2, "  返品  "}, {3, "  値引  "}, {4, "サンプル"}, {5, "  破損  "}},
       {8, {}, {}, "  異常  "}},
      {23, {-1}, {-1}, "Ｍ区分 選択", {{1, "車輌Ｍ"}, {2, "優良Ｍ"}}, {6, {}, {}, " 異状 "}},
      {31, {-1}, {-1}, "正誤 選択", {{1, "正"}, {2, "誤"}, {3, "情"}},
       {2, std::string("　"), {{1, "○"}, {2, "×"}, {3, "▼"}}, "？", true}},
      {34, {-1}, {-1}, "名前区分 選択", {{1, "固定"}, {2, "訂正"}}, {4, {}, {}, "異常"}},
      {35, {-1}, {-1}, "回収条件 選択",
       {{0, std::string(12, ' ')},
        {1, "当月        "},
        {2, "翌月        "},
        {3, "翌々月      "},
        {4, "翌々々月    "},
        {5, "翌々々々月  "},
        {6, "翌々々々々月"}},
       {12, {}, {}, "    異常    "}},
      {36, {-1}, {-1}, "配送区分 選択", {{1, "配達"}, {2, "直送"}, {3, "引取"}, {4, "店渡"}}, {4, {}, {}, "異常"}},
      {37, {-1}, {-1}, "顧客順序 選択",
       {{1, "コード          "}, {2, "カナ            "}, {3, "地区、カナ      "}, {4, "地区、担当、カナ"}},
       {16, {}, {}, "      異常      "}},
      {38, {-1}, {-1}, "請求書区分 選択", {{1, "作成"}, {9, "不要"}}, {4, {}, {}, "異常"}},
      {39, {-1}, {-1}, "回収区分 選択",
       {{1, "振込          "}, {2, "集金(現金)    "}, {3, "集金(小切手)  "}, {4, "集金(約束手形)"}, {5, "集金(為替手形)"}},
       {14, {}, {}, "異常"}},
      {40, {-1}, {-1}, "陸自 選択", kOffices, {6, {}, {}, "異  常"}},
      {41, {-1}, {-1}, "自動車種別 選択",
       {{0, std::string(10, ' ')},
        {1, "小　　　型"},
        {2, "軽自動車  "},
        {3, "普　　　通"},
        {4, "大　　　型"},
        {5, "大型特殊  "},
        {99, "そ  の  他"}},
       {10, {}, {}, "異      常"}},
      {42, {-1}, {-1}, "用途 選択",
       {{0, "    "}, {1, "乗用"}, {2, "貨物"}, {3, "乗合"}, {4, "特殊"}, {5, "軽二"}, {6, "特種"}, {7, " -  "}, {99, "他  "}},
       {4, {}, {}, "異常"}},
      {43, {-1}, {-1}, "自家／事業 選択", {{0, "      "}, {1, "自家用"}, {2, "事業用"}, {3, "事・適"}, {99, "その他"}},
       {6, {}, {}, "異  常"}},
      {44, {-1}, {-1}, "形状 選択", kShapes, {16, {}, {}, "      異常      "}},
      {45, {-1}, {-1}, "燃料 選択",
       {{0, "        "}, {1, "ガソリン"}, {2, "軽　　油"}, {3, "ＬＰＧ  "}, {99, "その他  "}},
       {8, {}, {}, " 異  常 "}},
      {46, {-1}, {-1}, "品番印字 選択", {{1, "自社"}, {2, "純正"}, {3, "優良"}}, {4, {}, {}, "異常"}},
      {75, {}, {-1}, "", {}, {8, {}, {{1, "その都度"}, {2, " 締日毎 "}, {3, "締毎集計"}}, "  異常  "}},
      {78, {3}, {3}, "順序 選択", {{1, "番号順"}, {2, "50音順"}}, {6, {}, {}, " 異常 "}},
      {78, {6}, {6}, "順序 選択", {{1, "物理順"}, {2, "キー順"}}, {6, {}, {}, " 異常 "}},
      {78, {}, {1}, "", {},
       {6, {}, {{1, "番号順"}, {2, "50音順"}, {3, "支払順"}, {5, "地区順"}}, " 異常 "}},
      {85, {-1}, {-1}, "日付設定方式 選択", {{1, "自動設定"}, {2, " 手入力 "}}, {8, {}, {}, "  異常  "}},
  };
  return k;
}

// The variants a kind is asked with: the named ones, or a few when any
// will do.
std::vector<int> details_of(const std::vector<int>& named) {
  // The size is tested before the element, so an empty list is never indexed. The mark -1 becomes
  // 0, 1, 9 and 255: both ends of the byte range and two values between them.
  if (named.size() == 1 && named[0] == -1) return {0, 1, 9, 255};
  // Variants given by number are asked as they stand; an empty list stays empty, and the caller's
  // loop is skipped.
  return named;
}

TEST(ProductCodeListTable, EveryPickerShowsItsTitleAndRows) {
  for (const Kind& k : kinds()) {
    for (int detail : details_of(k.picker_details)) {
      // The trace names kind and variant in a failure message, which would otherwise show only the
      // compared values from deep inside the loops.
      SCOPED_TRACE(testing::Message() << "kind " << k.group << "/" << detail);
      const pickers::CodeList* list = product_code_list(k.group, detail);
      // Must end the test here, as the next lines read through the pointer.
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->title, k.title);
      // The sizes must agree before the loop below indexes both lists with the same i.
      ASSERT_EQ(list->rows.size(), k.rows.size());
      for (size_t i = 0; i < k.rows.size(); ++i) {
        EXPECT_EQ(list->rows[i].code, k.rows[i].code) << "row " << i;
        EXPECT_EQ(list->rows[i].text, k.rows[i].text) << "row " << i;
      }
    }
  }
}

TEST(ProductCodeListTable, EveryConverterGivesEveryCodeItsText) {
  for (const Kind& k : kinds()) {
    const Converter& c = k.converter;
    // A copy, so that the picker's rows can be merged in without changing the shared table.
    std::map<int, std::string> known = c.known;
    // Merging rows saves writing them twice. Kind 12 lists 2, 3 and 6 and adds 1, 4 and 5 of its
    // own, so six codes are known. emplace keeps an entry that is already there, so a converter's
    // own text would win over a row.
    if (!c.own_texts)
      for (const Row& r : k.rows) known.emplace(r.code, r.text);
    for (int detail : details_of(k.converter_details)) {
      // Every value a byte can hold is asked, so codes that no list offers are checked as well.
      for (int code = 0; code <= 255; ++code) {
        SCOPED_TRACE(testing::Message() << "kind " << k.group << "/" << detail << " code " << code);
        std::string expected = c.other;
        // Known texts come before the rule for 0, because kinds such as 41 list code 0 as a row.
        // Kind 1 does not, so its code 0 falls through to four blanks.
        if (known.count(code)) expected = known.at(code);
        else if (code == 0) expected = c.zero ? *c.zero : std::string(c.width, ' ');
        if (k.group == 40 && code == 244) expected = std::string(6, ' ');
        auto text = product_code_text(k.group, detail, code);
        ASSERT_TRUE(text.has_value());
        // Ends the test at the first wrong code; with 256 codes for each variant, one shifted text
        // would otherwise flood the output.
        ASSERT_EQ(*text, expected);
      }
    }
  }
}

// The data files: the label within 10 bytes of blanks, then the record
// size as "(%4u)".
TEST(ProductCodeListTable, DataFilesNameTheirLabelAndRecordSize) {
  // The entry for code n stands at index n - 1, so the order here is the order of the codes 1 to
  // 20.
  const std::pair<const char*, unsigned> files[] = {
      {"基本", 1884}, {"会員", 11308}, {"車輌Ｍ", 51}, {"優良Ｍ", 51}, {"互換", 384}, {"取扱優良Ｍ", 6}, {"ログ", 148},
      {"検索結果", 338}, {"検索ログ", 37}, {"ＯＥＭ", 94}, {"", 400},  {"", 108},     {"", 12},       {"", 12},
      {"", 12},          {"", 12},         {"", 12},        {"", 12},    {"", 12},       {"", 12}};
  const pickers::CodeList* list = product_code_list(62, 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->title, "ファイル 選択");
  // Checked before the loop, which reads rows[code - 1] for codes up to 20.
  ASSERT_EQ(list->rows.size(), 20u);
  for (int code = 0; code <= 255; ++code) {
    SCOPED_TRACE(testing::Message() << "file " << code);
    auto text = product_code_text(62, 0, code);
    ASSERT_TRUE(text.has_value());
    // Code 0 names no file and gives 16 blanks: 10 for the label and 6 for a size in brackets.
    if (code == 0) {
      EXPECT_EQ(*text, std::string(16, ' '));
      continue;
    }
    // Past the last file the answer is the error text, also 16 bytes. Leaving here keeps
    // files[code - 1] inside the array.
    if (code > 20) {
      EXPECT_EQ(*text, "     異  常     ");
      continue;
    }
    const auto& [label, size] = files[code - 1];
    char tail[16];
    // %4u sets a least width, not a limit: 51 becomes "(  51)" with 6 bytes, while 11308 becomes
    // "(11308)" with 7, so that file's text is 17 bytes long.
    std::snprintf(tail, sizeof tail, "(%4u)", size);
    const std::string label_part = text->substr(0, 10);
    // Cuts by the label's length before the label itself is checked, so a wrong name shows up in
    // the comparison below. A label may fill all 10 bytes, as "取扱優良Ｍ" does; the rest is then
    // empty. A longer one would make substr throw.
    std::string blanks = label_part.substr(std::string(label).size());
    while (blanks.rfind("\x81\x40", 0) == 0) blanks.erase(0, 2);  // full-width blanks
    // rfind with position 0 looks only at the start, which makes this a test for the prefix.
    EXPECT_EQ(label_part.rfind(label, 0), 0u) << *text;
    // Full-width blanks were taken off the front, so what is left must be single-byte blanks. A
    // full-width blank after a single one would fail.
    EXPECT_EQ(blanks, std::string(blanks.size(), ' ')) << *text;
    // Takes everything from byte 10 on, so nothing may follow the closing bracket.
    EXPECT_EQ(text->substr(10), tail);
    // The picker has no row for code 0: its first row is code 1, and each row carries the same
    // text as the converter gives.
    EXPECT_EQ(list->rows[code - 1].code, code);
    EXPECT_EQ(list->rows[code - 1].text, *text);
  }
}

// Groups outside the table must offer neither side: a null list from the one function, an empty
// optional from the other.
TEST(ProductCodeListTable, KindsWithoutEitherSide) {
  std::vector<int> listed;
  for (const Kind& k : kinds()) listed.push_back(k.group);
  // Group 62 has its own test and is not in kinds(), so it is added by hand; otherwise its list
  // would be reported as a failure.
  listed.push_back(62);
  for (int group = 0; group <= 255; ++group) {
    // Repeated groups such as 21 do no harm to this search. A group with one side only, such as 4
    // or 75, counts as listed and is skipped whole.
    if (std::find(listed.begin(), listed.end(), group) != listed.end()) continue;
    EXPECT_EQ(product_code_list(group, 1), nullptr) << group;
    EXPECT_FALSE(product_code_text(group, 1, 1).has_value()) << group;
  }
}

}  // namespace
