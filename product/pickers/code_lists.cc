// The data of the product's code lists and the two lookups over it.
#include "product/pickers/code_lists.h"

#include <cstdio>
#include <map>
#include <utility>

namespace pickers {
namespace {

// The detail under which a group is stored when one entry serves all its details. find_kind tries
// this key first.
constexpr int kAnyDetail = -1;

// The literal form of a list row. The code is narrowed to unsigned char when the row is converted,
// so it must stay within 0 to 255; the highest used here is 244.
struct Row {
  int code;
  const char* text;
};

// A kind's converter: its width, the codes it knows, the text of every
// other code and, where the kind names one, its own text for code 0.
struct Converter {
  // In bytes. It sets the number of blanks answered for code 0; the known texts and `other` are
  // returned as written, so their literals must carry their own padding.
  int width = 0;
  std::vector<CodeRow> known;
  std::string other;
  // Left unset, code 0 answers `width` blanks. A known row with code 0 takes precedence over this
  // text.
  std::optional<std::string> zero;
};

struct Key {
  int group;
  int detail;
  // Orders by group, then detail, so (21, 5) comes before (22, 2).
  bool operator<(const Key& o) const { return std::pair(group, detail) < std::pair(o.group, o.detail); }
};

std::string blanks(int width) { return std::string(static_cast<size_t>(width), ' '); }

// Left-aligned, padded with single-byte blanks to `width` bytes.
std::string padded(const char* text, int width) {
  // The size is counted in bytes, not characters: in Shift-JIS "大分" is 4 bytes, so width 6 adds
  // two blanks. A text already at or over the width comes back uncut.
  std::string s = text;
  if (static_cast<int>(s.size()) < width) s.append(static_cast<size_t>(width) - s.size(), ' ');
  return s;
}

// Takes the texts as they stand; the blanks inside the literals are part of the result.
std::vector<CodeRow> rows_of(std::initializer_list<Row> rows) {
  std::vector<CodeRow> out;
  for (const Row& r : rows) out.push_back({static_cast<unsigned char>(r.code), r.text});
  return out;
}

// Like rows_of, but fills short texts up to `width`, so the literals can be written without
// trailing blanks.
std::vector<CodeRow> padded_rows(std::initializer_list<Row> rows, int width) {
  std::vector<CodeRow> out;
  for (const Row& r : rows) out.push_back({static_cast<unsigned char>(r.code), padded(r.text, width)});
  return out;
}

// A blank row for code 0 in front of the given rows.
std::vector<CodeRow> with_blank(int width, std::vector<CodeRow> rows) {
  // Inserted at the front, so the blank is the first line of the list and also the row
  // product_code_text finds for code 0.
  rows.insert(rows.begin(), CodeRow{0, blanks(width)});
  return rows;
}

// The codes run from 1 to 100 and resume at 241. Code 244 has an empty name that becomes six
// blanks, so it reads like code 0 but remains a separate, known code.
std::vector<CodeRow> registration_offices() {
  std::vector<CodeRow> rows = padded_rows(
      {{1, "大分"},   {2, "宮崎"},   {3, "北九州"}, {4, "福岡"},   {5, "久留米"}, {6, "筑豊"},   {7, "熊本"},
       {8, "長崎"},   {9, "佐世保"}, {10, "佐賀"},  {11, "鹿児島"}, {12, "大島"},  {13, "広島"},  {14, "福山"},
       {15, "鳥取"},  {16, "島根"},  {17, "岡山"},  {18, "山口"},  {19, "香川"},  {20, "愛媛"},  {21, "徳島"},
       {22, "高知"},  {23, "沖縄"},  {24, "宮古"},  {25, "八重山"}, {26, "和歌山"}, {27, "姫路"},  {28, "神戸"},
       {29, "なにわ"}, {30, "大阪"},  {31, "富山"},  {32, "石川"},  {33, "四日市"}, {34, "三重"},  {35, "岐阜"},
       {36, "浜松"},  {37, "静岡"},  {38, "尾張"},  {39, "三河"},  {40, "和泉"},  {41, "奈良"},  {42, "京都"},
       {43, "滋賀"},  {44, "山梨"},  {45, "栃木"},  {46, "群馬"},  {47, "水戸"},  {48, "所沢"},  {49, "熊谷"},
       {50, "岩手"},  {51, "福井"},  {52, "土浦"},  {53, "多摩"},  {54, "名古屋"}, {55, "沼津"},  {56, "大宮"},
       {57, "習志野"}, {58, "横浜"},  {59, "八王子"}, {60, "練馬"},  {61, "品川"},  {62, "足立"},  {63, "秋田"},
       {64, "庄内"},  {65, "山形"},  {66, "松本"},  {67, "長野"},  {68, "長岡"},  {69, "新潟"},  {70, "川崎"},
       {71, "相模"},  {72, "千葉"},  {73, "袖ヶ浦"}, {74, "八戸"},  {75, "青森"},  {76, "いわき"}, {77, "福島"},
       {78, "宮城"},  {79, "旭川"},  {80, "北見"},  {81, "釧路"},  {82, "帯広"},  {83, "室蘭"},  {84, "函館"},
       {85, "札幌"},  {86, "厳原"},  {87, "宮"},    {88, "豊橋"},  {89, "熊"},    {90, "尾張小"}, {91, "山"},
       {92, "群"},    {93, "岡"},    {94, "高"},    {95, "静"},    {96, "野田"},  {97, "湘南"},  {98, "その他"},
       {99, "不明"},  {100, "宇都宮"}, {241, "仮番号"}, {242, "廃車処"}, {243, "二輪"}, {244, ""}},
      6);
  return with_blank(6, std::move(rows));
}

// The rows are deliberately not in code order (2, 3, 80, 87 ...). That order is kept in the
// picker's list, so sorting them would change what the user sees; the lookup by code does not
// depend on it.
std::vector<CodeRow> body_shapes() {
  return with_blank(
      16, padded_rows({{2, "バ　ン"},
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
                       {48, "身体障害者輸送車"}},
                      16));
}

// One row per data file: the label padded to 10 bytes and the record size.
std::vector<CodeRow> data_files() {
  struct File {
    const char* label;
    unsigned size;
  };
  // The position decides the code: entry 0 becomes code 1 and entry 19 becomes code 20. Inserting
  // or reordering entries therefore renumbers the files.
  static const File kFiles[20] = {{"基本", 1884},  {"会員", 11308},    {"車輌Ｍ", 51}, {"優良Ｍ", 51},
                                  {"互換", 384},   {"取扱優良Ｍ", 6}, {"ログ", 148},  {"検索結果", 338},
                                  {"検索ログ", 37}, {"ＯＥＭ", 94},     {"", 400},      {"", 108},
                                  {"", 12},        {"", 12},          {"", 12},       {"", 12},
                                  {"", 12},        {"", 12},          {"", 12},       {"", 12}};
  std::vector<CodeRow> rows;
  // Codes start at 1 because product_code_text treats 0 as "nothing chosen".
  for (int i = 0; i < 20; ++i) {
    char size[16];
    // Right-aligns the size in at least four places: 1884 gives "(1884)" and 51 gives "(  51)".
    // After a label padded to 10 bytes, the brackets line up.
    std::snprintf(size, sizeof size, "(%4u)", kFiles[i].size);
    rows.push_back({static_cast<unsigned char>(i + 1), padded(kFiles[i].label, 10) + size});
  }
  return rows;
}

// Selection lists and code-to-text converters are kept apart because a kind may have just one of
// them, or offer fewer codes than it can name.
struct Tables {
  std::map<Key, CodeList> pickers;
  std::map<Key, Converter> converters;

  // Assigns through operator[], so a second call with the same group and detail replaces the first
  // entry.
  void picker(int group, int detail, const char* title, std::vector<CodeRow> rows) {
    pickers[{group, detail}] = CodeList{title, std::move(rows)};
  }
  void converter(int group, int detail, int width, std::vector<CodeRow> known, const char* other,
                 std::optional<std::string> zero = std::nullopt) {
    converters[{group, detail}] = Converter{width, std::move(known), other, std::move(zero)};
  }
  // A kind whose converter knows exactly its picker's rows.
  void both(int group, const char* title, std::vector<CodeRow> rows, int width, const char* other) {
    // The converter copies the rows before the picker moves them away; in the opposite order the
    // converter would receive an empty list.
    converter(group, kAnyDetail, width, rows, other);
    picker(group, kAnyDetail, title, std::move(rows));
  }
};

Tables build_tables() {
  Tables t;
  auto era = rows_of({{1, "昭和"}, {2, "平成"}, {3, "大正"}, {4, "明治"}, {5, "不明"}});
  // The picker exists for detail 1 alone, the converter for any detail: with group 1 and detail 2
  // there is no list, yet code 1 still reads "昭和".
  t.picker(1, 1, "生年月日 年号 選択", era);
  t.converter(1, kAnyDetail, 4, era, "異常");
  t.both(2, "性別 選択", rows_of({{1, " 男 "}, {2, " 女 "}, {3, "法人"}}), 4, "異常");
  t.both(3, "出力装置 選択", rows_of({{2, "印刷装置"}, {3, "ファイル"}}), 8, "  異常  ");
  // Group 4 gets no converter, so product_code_text answers nullopt for it, even for code 0.
  t.picker(4, kAnyDetail, "出力装置 選択", rows_of({{1, "  画面  "}, {2, "印刷装置"}}));
  t.both(6, "印刷装置タイプ 選択", rows_of({{1, "５５７７"}, {2, "ＥＳＣＰ"}}), 8, "  異常  ");
  t.both(7, "変換方式 選択", rows_of({{1, "ローマ字"}, {2, "ひらがな"}}), 8, "  異常  ");
  t.both(8, "重複インスタンス 選択", rows_of({{1, "不可"}, {2, " 可 "}}), 4, "異常");
  // Offers codes 2, 3 and 6, while the converter below also names 1, 4 and 5. A stored value that
  // can no longer be picked here still gets its proper text.
  t.picker(12, kAnyDetail, "消費税計算区分 選択",
           rows_of({{2, "   伝票毎   "}, {3, "   今回毎   "}, {6, "    なし    "}}));
  t.converter(12, kAnyDetail, 12,
              rows_of({{1, "    行毎    "},
                       {2, "   伝票毎   "},
                       {3, "   今回毎   "},
                       {4, "   現場毎   "},
                       {5, "今回毎(親毎)"},
                       {6, "    なし    "}}),
              "    異常    ");
  t.both(13, "消費税まるめ区分 選択", rows_of({{1, "切り捨て"}, {2, "４捨５入"}, {3, "切り上げ"}}), 8, "  異常  ");
  t.both(20, "売上区分 選択", rows_of({{1, " 商品売上 "}, {2, "リース売上"}}), 10, "   異常   ");

  auto payments = rows_of({{1, "   現金   "},
                           {2, "  振込み  "},
                           {3, "  小切手  "},
                           {4, "   手形   "},
                           {5, "   相殺   "},
                           {6, "振込手数料"},
                           {7, "消費税調整"},
                           {8, "入金値引き"},
                           {9, "  その他  "}});
  auto paid_out = payments;
  // Index 7 is the row with code 8. Only this copy changes, so detail 3 keeps "入金値引き" and detail 5
  // shows "支払値引き".
  paid_out[7].text = "支払値引き";
  t.picker(21, 2, "取引区分 選択", rows_of({{1, "掛売"}, {2, "現売"}}));
  t.picker(21, 3, "取引区分 選択", payments);
  t.picker(21, 5, "取引区分 選択", paid_out);
  // Knows codes 8 and 9, which the picker for this detail does not offer, and centres its texts in
  // 10 bytes where the picker has the bare words.
  t.converter(21, 2, 10,
              rows_of({{1, "   掛売   "}, {2, "   現売   "}, {8, "消費税現金"}, {9, "  消費税  "}}),
              "   異常   ");
  t.converter(21, 3, 10, payments, "   異常   ");
  t.converter(21, 5, 10, paid_out, "   異常   ");

  auto sales = rows_of(
      {{1, "   売上   "}, {2, "   返品   "}, {3, " 商品値引 "}, {4, " サンプル "}, {5, "その他売上"}});
  auto purchases = rows_of({{1, "  仕入  "}, {2, "  返品  "}, {3, "  値引  "}, {4, "サンプル"}, {5, "  破損  "}});
  t.picker(22, 2, "伝票区分 選択", sales);
  t.picker(22, 4, "伝票区分 選択", purchases);
  // The two details differ in width as well as in text: code 0 gives ten blanks for detail 2 and
  // eight for detail 4.
  t.converter(22, 2, 10, sales, "   異常   ");
  t.converter(22, 4, 8, purchases, "  異常  ");

  t.both(23, "Ｍ区分 選択", rows_of({{1, "車輌Ｍ"}, {2, "優良Ｍ"}}), 6, " 異状 ");
  t.picker(31, kAnyDetail, "正誤 選択", rows_of({{1, "正"}, {2, "誤"}, {3, "情"}}));
  // The picker's words become marks here: code 1 is listed as "正" but converted to "○". Code 0
  // answers one full-width blank instead of two single-byte ones, hence the explicit last
  // argument.
  t.converter(31, kAnyDetail, 2, rows_of({{1, "○"}, {2, "×"}, {3, "▼"}}), "？", "　");
  t.both(34, "名前区分 選択", rows_of({{1, "固定"}, {2, "訂正"}}), 4, "異常");
  // The blank row makes code 0 something the user can pick, and not just a value that converts to
  // blanks.
  t.both(35, "回収条件 選択",
         with_blank(12, rows_of({{1, "当月        "},
                                 {2, "翌月        "},
                                 {3, "翌々月      "},
                                 {4, "翌々々月    "},
                                 {5, "翌々々々月  "},
                                 {6, "翌々々々々月"}})),
         12, "    異常    ");
  t.both(36, "配送区分 選択", rows_of({{1, "配達"}, {2, "直送"}, {3, "引取"}, {4, "店渡"}}), 4, "異常");
  t.both(37, "顧客順序 選択",
         rows_of({{1, "コード          "}, {2, "カナ            "}, {3, "地区、カナ      "}, {4, "地区、担当、カナ"}}),
         16, "      異常      ");
  // The codes have a gap: 1 and 9 are known, and 2 to 8 convert to "異常".
  t.both(38, "請求書区分 選択", rows_of({{1, "作成"}, {9, "不要"}}), 4, "異常");
  t.both(39, "回収区分 選択",
         rows_of({{1, "振込          "},
                  {2, "集金(現金)    "},
                  {3, "集金(小切手)  "},
                  {4, "集金(約束手形)"},
                  {5, "集金(為替手形)"}}),
         14, "異常");
  t.both(40, "陸自 選択", registration_offices(), 6, "異  常");
  t.both(41, "自動車種別 選択",
         with_blank(10, rows_of({{1, "小　　　型"},
                                 {2, "軽自動車  "},
                                 {3, "普　　　通"},
                                 {4, "大　　　型"},
                                 {5, "大型特殊  "},
                                 {99, "そ  の  他"}})),
         10, "異      常");
  t.both(42, "用途 選択",
         with_blank(4, rows_of({{1, "乗用"},
                                {2, "貨物"},
                                {3, "乗合"},
                                {4, "特殊"},
                                {5, "軽二"},
                                {6, "特種"},
                                {7, " -  "},
                                {99, "他  "}})),
         4, "異常");
  t.both(43, "自家／事業 選択",
         with_blank(6, rows_of({{1, "自家用"}, {2, "事業用"}, {3, "事・適"}, {99, "その他"}})), 6, "異  常");
  t.both(44, "形状 選択", body_shapes(), 16, "      異常      ");
  t.both(45, "燃料 選択",
         with_blank(8, rows_of({{1, "ガソリン"}, {2, "軽　　油"}, {3, "ＬＰＧ  "}, {99, "その他  "}})), 8,
         " 異  常 ");
  t.both(46, "品番印字 選択", rows_of({{1, "自社"}, {2, "純正"}, {3, "優良"}}), 4, "異常");
  t.both(62, "ファイル 選択", data_files(), 16, "     異  常     ");
  // Converter without a picker: product_code_list answers null for group 75.
  t.converter(75, kAnyDetail, 8, rows_of({{1, "その都度"}, {2, " 締日毎 "}, {3, "締毎集計"}}), "  異常  ");

  auto numbered = rows_of({{1, "番号順"}, {2, "50音順"}});
  auto physical = rows_of({{1, "物理順"}, {2, "キー順"}});
  t.picker(78, 3, "順序 選択", numbered);
  t.picker(78, 6, "順序 選択", physical);
  // Detail 1 has a converter but no picker, and its codes skip 4, which therefore reads " 異常 ".
  t.converter(78, 1, 6, rows_of({{1, "番号順"}, {2, "50音順"}, {3, "支払順"}, {5, "地区順"}}), " 異常 ");
  t.converter(78, 3, 6, numbered, " 異常 ");
  t.converter(78, 6, 6, physical, " 異常 ");
  t.both(85, "日付設定方式 選択", rows_of({{1, "自動設定"}, {2, " 手入力 "}}), 8, "  異常  ");
  return t;
}

// Built on the first call, with initialization that C++ makes safe across threads, and constant
// afterwards. Pointers into it stay valid until the program ends.
const Tables& tables() {
  static const Tables t = build_tables();
  return t;
}

// Looks for the group's any-detail entry first and the exact detail second. For (21, 3) the key
// (21, -1) is missing, so (21, 3) is found. A group given both kinds of key would never reach its
// exact one, so a group should use one form per map.
template <typename Map>
auto find_kind(const Map& map, int group, int detail) -> const typename Map::mapped_type* {
  auto it = map.find({group, kAnyDetail});
  if (it == map.end()) it = map.find({group, detail});
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

// Null when the group and detail have no picker. The list belongs to the static tables; callers
// must not free it.
const CodeList* product_code_list(int group, int detail) { return find_kind(tables().pickers, group, detail); }

// nullopt means that the kind has no converter; a code the kind does not know is no failure and
// answers its `other` text. In group 41, code 99 gives "そ  の  他" and code 98 gives "異      常".
std::optional<std::string> product_code_text(int group, int detail, int code) {
  const Converter* c = find_kind(tables().converters, group, detail);
  if (!c) return std::nullopt;
  if (code == 0) {
    // A kind whose list names code 0 (a blank row) gives that row's text.
    for (const CodeRow& r : c->known)
      if (r.code == 0) return r.text;
    return c->zero.value_or(blanks(c->width));
  }
  // The code is compared as passed in, without narrowing, so 257 does not match code 1 and falls
  // through to `other`.
  for (const CodeRow& r : c->known)
    if (r.code == code) return r.text;
  return c->other;
}

}  // namespace pickers
