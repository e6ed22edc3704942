// Parsing job records. No Shift-JIS trail byte is a comma or a TAB, so the
// delimiters are found byte by byte: a lone lead byte in front of the TAB
// is a byte of TEXT and does not swallow the TAB.
#include "export/job/job_record.h"

#include <cmath>
#include <cstdlib>

#include "platform/sheet/cell_ref.h"

namespace yorb::tabulo {
namespace {

size_t find_char(std::string_view s, char c, size_t from = 0) { return s.find(c, from); }

struct TagName {
  const char* name;
  Tag tag;
  int numbers;
};
constexpr TagName kTags[] = {
    {"DAT", Tag::DAT, 2}, {"CFO", Tag::CFO, 2}, {"CIN", Tag::CIN, 2}, {"CNA", Tag::CNA, 2}, {"CFM", Tag::CFM, 2},
    {"CHA", Tag::CHA, 2}, {"FMT", Tag::FMT, 2}, {"IMG", Tag::IMG, 2}, {"MRG", Tag::MRG, 4}, {"CBO", Tag::CBO, 4},
    {"CBS", Tag::CBS, 4}, {"CBW", Tag::CBW, 4}, {"CNR", Tag::CNR, 4},
};

// strtod of the field, cut toward zero; nullopt when it does not fit.
std::optional<int> field_number(std::string_view field) {
  std::string s(field);
  double v = std::strtod(s.c_str(), nullptr);
  if (!(v > -2147483648.0 && v < 2147483648.0)) return std::nullopt;
  return static_cast<int>(std::trunc(v));
}

}  // namespace

std::optional<JobRecord> parse_job_line(std::string_view line, std::string& error) {
  size_t comma = find_char(line, ',');
  std::string_view tag = line.substr(0, comma);
  const TagName* known = nullptr;
  for (const auto& t : kTags)
    if (tag == t.name) known = &t;
  if (!known) return JobRecord{};
  JobRecord rec;
  rec.tag = known->tag;
  int* numbers[4] = {&rec.r, &rec.c, &rec.r2, &rec.c2};
  size_t pos = comma;
  for (int i = 0; i < known->numbers; ++i) {
    if (pos == std::string_view::npos) {
      error = "カンマが足りません。";
      return std::nullopt;
    }
    size_t next = find_char(line, ',', pos + 1);
    if (next == std::string_view::npos) {
      error = "カンマが足りません。";
      return std::nullopt;
    }
    auto n = field_number(line.substr(pos + 1, next - pos - 1));
    if (!n) {
      error = "数値が範囲外です。";
      return std::nullopt;
    }
    *numbers[i] = *n;
    pos = next;
  }
  size_t tab = find_char(line, '\t', pos + 1);
  if (tab == std::string_view::npos) {
    error = "TABがありません。";
    return std::nullopt;
  }
  rec.text = std::string(line.substr(pos + 1, tab - pos - 1));
  // CBS and CBW read their positions but do not use them.
  if (rec.tag != Tag::CBS && rec.tag != Tag::CBW) {
    bool range = known->numbers == 4;
    auto bad_column = [](int c) { return c < 1 || c > kMaxJobColumn; };
    auto bad_row = [](int r) { return r < 1 || r > platform::sheet::kMaxRow; };
    if (bad_column(rec.c) || (range && bad_column(rec.c2))) {
      error = "列番号は1～702です。";
      return std::nullopt;
    }
    if (bad_row(rec.r) || (range && bad_row(rec.r2))) {
      error = "行番号が範囲外です。";
      return std::nullopt;
    }
  }
  if (rec.tag == Tag::IMG && !parse_picture_text(rec.text)) {
    error = "IMGの幅、高さ、ファイル名が正しくありません。";
    return std::nullopt;
  }
  return rec;
}

std::optional<PictureText> parse_picture_text(std::string_view text) {
  size_t first = find_char(text, ',');
  if (first == std::string_view::npos) return std::nullopt;
  size_t second = find_char(text, ',', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  std::string w(text.substr(0, first)), h(text.substr(first + 1, second - first - 1));
  PictureText p{std::strtod(w.c_str(), nullptr), std::strtod(h.c_str(), nullptr), std::string(text.substr(second + 1))};
  if (!(p.width > 0 && p.height > 0 && p.width < 1e6 && p.height < 1e6) || p.file.empty()) return std::nullopt;
  return p;
}

int text_number(std::string_view text) { return field_number(text).value_or(0); }

}  // namespace yorb::tabulo
