// Conditional formats, data validations and hyperlinks of the layout go
// with every page and detail block, and those of the template's removed
// rows go with them, as the application keeps them. Read back cell by
// cell by openpyxl, each rule's formula as its cell sees it.
#include <vector>

#include "tests/export/sheet_job_fixture.h"

namespace exporttest {
namespace {

using XlsAnchoredTest = SheetJobTest;

std::vector<std::string> anchored_lines(const std::string& path) {
  return sorted_lines(run_tool("anchored '" + path + "'"));
}

// What rows `first` to `last` carry: the rule and the check of the
// template's rows 2 to 9, each cell seeing its own row.
void expect_rows(std::vector<std::string>& want, int first, int last) {
  for (int r = first; r <= last; ++r) {
    const std::string row = std::to_string(r);
    want.push_back("明細 cf B" + row + " expression B" + row + ">100");
    want.push_back("明細 dv C" + row + " list \"A,B\"");
  }
}

TEST_F(XlsAnchoredTest, EveryPageCarriesTheTemplatesRulesChecksAndLinks) {
  layout(10, 4, "", "noformula anchored");
  job_file({"DAT,3,1,x\t", "DAT,13,1,y\t", "DAT,23,1,z\t"});
  XlsJob j = job(1, 10, 4);
  run(j);
  ASSERT_TRUE(texts().empty()) << texts()[0];
  int status = 0;
  EXPECT_EQ((testsupport::run_sheet_tool("strict '" + file(".xlsx") + "'", &status), status), 0);
  std::vector<std::string> want;
  for (int page = 0; page < 3; ++page) {
    expect_rows(want, page * 10 + 2, page * 10 + 9);
    want.push_back("明細 link D" + std::to_string(page * 10 + 2) + " https://example.com/parts");
  }
  std::sort(want.begin(), want.end());
  EXPECT_EQ(anchored_lines(file(".xlsx")), want);
}

// Two detail blocks (rows 3 to 5) inserted in front of the last block
// (rows 8 to 10): the page's rows 1 to 7 are the template's, 8 to 13 the
// blocks, 14 to 16 the template's 8 to 10.
TEST_F(XlsAnchoredTest, DetailBlocksCarryTheirRulesAndChecks) {
  layout(10, 4, "", "noformula anchored");
  job_file({"DAT,3,1,1\t", "DAT,9,1,2\t", "DAT,12,1,3\t", "DAT,15,1,4\t"});
  XlsJob j = growing_job(10, 3, 2, 3);
  j.ExtraColumns = 1;
  run(j);
  ASSERT_TRUE(texts().empty()) << texts()[0];
  int status = 0;
  EXPECT_EQ((testsupport::run_sheet_tool("strict '" + file(".xlsx") + "'", &status), status), 0);
  std::vector<std::string> want;
  expect_rows(want, 2, 15);
  want.push_back("明細 link D2 https://example.com/parts");
  std::sort(want.begin(), want.end());
  EXPECT_EQ(anchored_lines(file(".xlsx")), want);
}

// A merged area across the template's bottom edge (rows 9 to 11 of a
// 10-row template) is kept on every page, clipped to the page's rows.
TEST_F(XlsAnchoredTest, AMergeAcrossTheTemplatesBottomEdgeIsKeptClipped) {
  struct Case {
    uint8_t mode;
    std::vector<std::string> lines;
    std::vector<std::string> merges;
  };
  const std::vector<Case> cases = {
      {1, {"DAT,3,1,x\t", "DAT,13,1,y\t"}, {"A1:B1", "B9:C10", "A11:B11", "B19:C20"}},
      {0, {"DAT,3,1,x\t"}, {"A1:B1", "B9:C10"}},
  };
  for (const auto& c : cases) {
    layout(10, 4, "", "noformula edgemerge");
    job_file(c.lines);
    XlsJob j = job(c.mode, 10, 4);
    run(j);
    ASSERT_TRUE(texts().empty()) << texts()[0];
    auto d = dump();
    for (const auto& m : c.merges) EXPECT_TRUE(has(d, "明細 merge " + m)) << int(c.mode) << " " << m;
    EXPECT_EQ(count_prefix(d, "明細 merge "), c.merges.size()) << int(c.mode);
  }
}

// In page mode 0 with blocks of one row, a merged area across the last
// block and the template's bottom edge (B4:C6 of a 5-row template) lies
// across the rows blocks are inserted at: the blocks would be pasted onto
// part of it, which the application refuses, so the job stops and says so.
TEST_F(XlsAnchoredTest, AMergeTheBlocksWouldCutIsRefused) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> merges;  // empty: refused
  };
  const std::vector<Case> cases = {
      {"no block", {"DAT,3,1,x\t"}, {"A1:B1", "B4:C5"}},
      {"two blocks", {"DAT,3,1,x\t", "DAT,6,1,y\t", "DAT,7,1,z\t"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(file(".xlsx"));
    layout(5, 4, "", "noformula edgemerge");
    job_file(c.lines);
    XlsJob j = growing_job(5, 4, 2, 1);
    size_t before = texts().size();
    run(j);
    if (c.merges.empty()) {
      ASSERT_EQ(texts().size(), before + 1);
      EXPECT_EQ(texts().back(), "ファイル[" + m_base + ".lay]の処理中にエラーが発生しました。\n"
                                "結合したセルの一部を変更することはできません。");
      EXPECT_FALSE(exists(".xlsx"));
      continue;
    }
    ASSERT_EQ(texts().size(), before) << texts().back();
    auto d = dump();
    for (const auto& m : c.merges) EXPECT_TRUE(has(d, "明細 merge " + m)) << m;
    EXPECT_EQ(count_prefix(d, "明細 merge "), c.merges.size());
  }
}

}  // namespace
}  // namespace exporttest
