// Cell formats made by a job's format lines: reused by content, never
// more than the application holds.
#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "tests/export/sheet_job_fixture.h"

namespace exporttest {
namespace {

using XlsFormatsTest = SheetJobTest;

// "formats N looks M" of the workbook, read by the tool.
std::pair<int, int> formats_and_looks(const std::string& path) {
  int formats = -1, looks = -1;
  std::sscanf(run_tool("looks '" + path + "'").c_str(), "formats %d looks %d", &formats, &looks);
  return {formats, looks};
}

TEST_F(XlsFormatsTest, RepeatedFormatLinesShareTheirFormats) {
  layout(10, 4, "", "noformula");
  const auto [template_formats, template_looks] = formats_and_looks(file(".lay"));
  std::vector<std::string> lines = {"DAT,4,3,7\t", "CBO,1,1,5,4,9\t"};
  // The same looks asked for again and again, in turn and at random.
  for (int i = 0; i < 1500; ++i) {
    lines.push_back(i % 2 ? "CBS,1,1,5,4,1\t" : "CBS,1,1,5,4,-4115\t");
    lines.push_back("CBW,1,1,5,4,2\t");
    lines.push_back(i % 3 ? "CIN,2,2,3\t" : "CIN,2,2,6\t");
    lines.push_back("CFO,3,3,5\t");
    lines.push_back(i % 5 ? "FMT,4,3,#,##0\t" : "FMT,4,3,0.00\t");
    lines.push_back("CHA,4,4,-4108\t");
  }
  job_file(lines);
  XlsJob j = job(1, 10, 4);
  run(j);
  ASSERT_TRUE(texts().empty()) << texts()[0];
  const auto [formats, looks] = formats_and_looks(file(".xlsx"));
  EXPECT_EQ(formats, looks);  // equal looks share one format
  // Each cell took a few looks on its way: a handful each, not one a line.
  EXPECT_LE(formats, template_formats + 5 * 4 * 4);
  auto d = dump();
  // The last lines hold.
  EXPECT_TRUE(has(d, "明細!B5 border bottom thin"));
  EXPECT_TRUE(has(d, "明細!C4 numfmt #,##0"));
  EXPECT_TRUE(has(d, "明細!B2 fill FFFF0000"));
}

// One look, one format; different looks, different formats: the same
// changes in every order share one format, and cells of different number
// formats given the same change keep their own.
TEST_F(XlsFormatsTest, FormatsAreSharedByLookAlone) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> facts;  // read back by openpyxl
  };
  std::vector<std::string> orders, order_facts;
  std::array<int, 4> change = {0, 1, 2, 3};
  int row = 11;
  do {
    const std::string at = std::to_string(row) + ",1,", cell = "明細!A" + std::to_string(row);
    for (int k : change) {
      const char* kinds[] = {"CIN,", "CFO,", "CHA,", "FMT,"};
      const char* values[] = {"6", "3", "-4108", "#,##0"};
      orders.push_back(kinds[k] + at + values[k] + "\t");
    }
    for (const char* fact : {" fill FFFFFF00", " font FFFF0000", " align center", " numfmt #,##0"})
      order_facts.push_back(cell + fact);
    ++row;
  } while (std::next_permutation(change.begin(), change.end()));
  const std::vector<Case> cases = {
      {"24 orders", orders, order_facts},
      {"two bases", {"FMT,11,1,yyyy/mm/dd\t", "FMT,11,2,0.00\t", "CHA,11,1,-4108\t", "CHA,11,2,-4108\t"},
       {"明細!A11 numfmt yyyy/mm/dd", "明細!B11 numfmt 0.00", "明細!A11 align center", "明細!B11 align center"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    layout(40, 4, "", "noformula");
    job_file(c.lines);
    XlsJob j = job(1, 40, 4);
    run(j);
    ASSERT_TRUE(texts().empty()) << texts()[0];
    const auto [formats, looks] = formats_and_looks(file(".xlsx"));
    EXPECT_EQ(formats, looks);
    auto d = dump();
    for (const auto& f : c.facts) EXPECT_TRUE(has(d, f)) << f;
  }
}

// Past the application's 64,000 cell formats the job stops and says so;
// no result is written.
TEST_F(XlsFormatsTest, PastTheApplicationsLimitOfFormatsTheJobSaysSo) {
  const int rows = 400, columns = 200;
  layout(rows, columns, "", "noformula");
  const int alignments[] = {1, -4131, -4108, -4152, 5, -4130, 7, -4117};
  const char* formats[] = {"0", "0.0", "0.00", "0.000", "0.0000"};
  std::vector<std::string> lines;
  // 80,000 cells, each of its own look (some palette entries share a
  // colour, so more than 64,000 are asked for).
  for (int k = 0; k < rows * columns; ++k) {
    const std::string at = std::to_string(k / columns + 1) + "," + std::to_string(k % columns + 1) + ",";
    lines.push_back("CIN," + at + std::to_string(k % 56 + 1) + "\t");
    lines.push_back("CFO," + at + std::to_string(k / 56 % 56 + 1) + "\t");
    lines.push_back("CHA," + at + std::to_string(alignments[k / 3136 % 8]) + "\t");
    lines.push_back("FMT," + at + formats[k / 25088] + "\t");
  }
  job_file(lines);
  XlsJob j = job(1, rows, columns);
  run(j);
  if (texts().empty()) ADD_FAILURE() << run_tool("looks '" + file(".xlsx") + "'");
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_NE(texts()[0].find("異なるセルの書式が多すぎます。"), std::string::npos) << texts()[0];
  EXPECT_FALSE(exists(".xlsx"));
}

}  // namespace
}  // namespace exporttest
