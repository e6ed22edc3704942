// One record of a spreadsheet job file: "TAG,r,c,TEXT<TAB>" or
// "TAG,r,c,r2,c2,TEXT<TAB>", Shift-JIS.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace yorb::tabulo {

enum class Tag { DAT, MRG, CBO, CBS, CBW, CNR, CFO, CIN, CNA, CFM, CHA, FMT, IMG, Other };

struct JobRecord {
  Tag tag = Tag::Other;
  int r = 0, c = 0, r2 = 0, c2 = 0;
  std::string text;  // between the last number's comma and the first TAB
};

// The highest column a job may name (ZZ).
inline constexpr int kMaxJobColumn = 702;

// Reads one line. A tag the format does not know (compared exactly, case
// matters) gives Tag::Other and is no error. For a known tag, a missing
// comma or TAB, a number out of range or a column outside 1 to 702 (where
// the tag uses its positions) gives nullopt and the reason in `error`.
std::optional<JobRecord> parse_job_line(std::string_view line, std::string& error);

// The fields of an IMG record's TEXT: width and height in points and the
// file name (which may hold commas). nullopt without the two commas or
// with a size that is not above 0.
struct PictureText {
  double width, height;
  std::string file;
};
std::optional<PictureText> parse_picture_text(std::string_view text);

// TEXT read as a number, cut toward zero (CBO, CBS, CBW, CFO, CIN, CHA).
int text_number(std::string_view text);

}  // namespace yorb::tabulo
