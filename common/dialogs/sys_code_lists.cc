// The common code lists as data: one table per kind, texts exactly as the
// suite's programs print them.
#include "common/dialogs/sys_code_lists.h"

#include <vector>

namespace yorb::dialogs {
namespace {

// Holds the fixed code lists as static tables and answers two questions from them: which rows a
// picker offers for a group, and which text a code converts to. The small arrays feed two lookup
// tables, kinds() for pickers and converters() for texts, each built on first use and only read
// afterwards. The two need not agree: group 12 has a picker but no converter, and group 6 converts
// code 3, which its picker does not offer.
struct Row {
  int code;
  const char* text;
};

struct Kind {
  int group;
  const char* title;
  std::vector<Row> rows;
};

// `width` matters only for the blanks of code 0; the other texts carry their own padding and are
// returned as they stand.
struct Converter {
  int group;
  int width;
  std::vector<Row> known;  // besides the picker's rows
  const char* zero;        // null: `width` blanks
  const char* other;
};

const Row kEra[] = {{6, "令和"}, {2, "平成"}, {1, "昭和"}, {3, "大正"}, {4, "明治"}, {5, "不明"}};
const Row kSex[] = {{1, " 男 "}, {2, " 女 "}, {3, "法人"}};
const Row kDevices[] = {{1, "  画面  "}, {2, "印刷装置"}, {3, "ファイル"}, {4, "ＳＹＬＫ"}, {5, "Excel   "}};
const Row kLevels[] = {{1, " Baby "}, {5, "Junior"}, {9, "Senior"}};
const Row kPrinters[] = {{1, "５５７７  "}, {2, "ＥＳＣＰ  "}, {4, "２０１ＰＬ"}};
const Row kTaxCalc[] = {{1, "    行毎    "}, {2, "   伝票毎   "}, {3, "   今回毎   "}};
const Row kRounding[] = {{1, "切り捨て"}, {2, "４捨５入"}, {3, "切り上げ"}};
const Row kDates[] = {{1, "西暦"}, {2, "和暦"}};
const Row kMakers[] = {{1, "トヨタ　"}, {2, "ニッサン"}, {3, "ミツビシ"}, {4, "マツダ　"}, {5, "ホンダ　"},
                       {6, "イスズ　"}, {7, "ダイハツ"}, {8, "スバル　"}, {9, "スズキ　"}, {10, "ヒノ　　"},
                       {12, "ＵＤ　　"}, {13, "フソウ　"}, {42, "ﾆｯｻﾝH42 "}};

template <size_t N>
std::vector<Row> all(const Row (&rows)[N]) {
  return std::vector<Row>(rows, rows + N);
}

const Row* device(int code) {
  for (const Row& r : kDevices)
    if (r.code == code) return &r;
  return nullptr;
}

// Rows come out in the order of `codes`. Each code must exist in kDevices (1 to 5), because the
// lookup result is dereferenced without a test.
std::vector<Row> devices(std::initializer_list<int> codes) {
  std::vector<Row> out;
  for (int c : codes) out.push_back(*device(c));
  return out;
}

// Group 4 has no entry here: its rows depend on `detail`, so sys_code_list builds them itself.
const std::vector<Kind>& kinds() {
  static const std::vector<Kind> k = {
      {1, "年号 選択", all(kEra)},
      {2, "性別 選択", all(kSex)},
      {3, "出力装置 選択", devices({2, 3})},
      {5, "顧客レベル 選択", all(kLevels)},
      {6, "印刷装置タイプ 選択", all(kPrinters)},
      {12, "消費税計算区分 選択", all(kTaxCalc)},
      {13, "消費税まるめ区分 選択", all(kRounding)},
      {16, "入力日付 選択", all(kDates)},
      {17, "印字日付 選択", all(kDates)},
  };
  return k;
}

const std::vector<Converter>& converters() {
  static const std::vector<Converter> c = {
      {1, 4, all(kEra), nullptr, "異常"},
      {2, 4, all(kSex), nullptr, "異常"},
      {3, 8, devices({1, 2, 3}), nullptr, "  異常  "},
      {4, 8, all(kDevices), nullptr, "  異常  "},
      {5, 6, all(kLevels), nullptr, " 異常 "},
      {6, 10, {{1, "５５７７  "}, {2, "ＥＳＣＰ  "}, {3, "ＦＭ      "}, {4, "２０１ＰＬ"}}, nullptr, "   異常   "},
      {13, 8, all(kRounding), nullptr, "  異常  "},
      {16, 4, all(kDates), "異常", "異常"},
      {17, 4, all(kDates), "異常", "異常"},
  };
  return c;
}

// Appends without clearing, and narrows the code to a byte, so table codes must stay within 0 to
// 255.
void put(CodeListFill* fill, const std::vector<Row>& rows) {
  for (const Row& r : rows) fill->rows.push_back({static_cast<BYTE>(r.code), r.text});
}

}  // namespace

bool sys_code_list(int group, int detail, CodeListFill* fill) {
  if (group == 4) {
    fill->title = "出力装置 選択";
    switch (detail) {
      case 1: put(fill, devices({1, 2})); break;
      case 2: put(fill, devices({1, 2, 4})); break;
      case 3: put(fill, devices({1, 2, 3, 4})); break;
      case 4: put(fill, devices({1, 5})); break;
      // Returns before the width step below, which reads the last row and needs at least one.
      default: fill->layout = false; return true;
    }
    fill->layout_width = static_cast<unsigned>(fill->rows.back().text.size());
    return true;
  }
  for (const Kind& k : kinds()) {
    if (k.group != group) continue;
    fill->title = k.title;
    put(fill, k.rows);
    // The blank row goes in last and so also sets the width: group 1 with detail 3 gives seven
    // rows and a layout width of 4.
    if (group == 1 && detail == 3) fill->rows.push_back({0, "    "});
    if (group == 2 && detail == 2) fill->rows.push_back({0, "    "});
    fill->layout_width = static_cast<unsigned>(fill->rows.back().text.size());
    return true;
  }
  return false;
}

// Known codes are tried first, then 0, then the error text. In group 3, code 2 gives its device
// text, code 0 eight blanks and code 4 the error text; in groups 16 and 17 code 0 gives the error
// text too.
std::optional<std::string> sys_code_text(int group, int code) {
  for (const Converter& c : converters()) {
    if (c.group != group) continue;
    for (const Row& r : c.known)
      if (r.code == code) return std::string(r.text);
    if (code == 0) return c.zero ? std::string(c.zero) : std::string(static_cast<size_t>(c.width), ' ');
    return std::string(c.other);
  }
  return std::nullopt;
}

std::optional<std::string> vehicle_maker_text(int code) {
  for (const Row& r : kMakers)
    if (r.code == code) return std::string(r.text);
  return std::nullopt;
}

}  // namespace yorb::dialogs
