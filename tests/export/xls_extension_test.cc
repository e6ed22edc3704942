// Rules and lists a layout keeps in the extension form (a rule or list
// referring to another sheet, the second half of a data bar) go with every
// page and detail block exactly as their main twins do, with ids and
// priorities unique; read back cell by cell through openpyxl's translator,
// and again after LibreOffice Calc has read the result and saved it. A
// part the pages cannot take is named to the user once.
#include <algorithm>
#include <vector>

#include "tests/export/sheet_job_fixture.h"

namespace exporttest {
namespace {

using XlsExtensionTest = SheetJobTest;

// The layout's rules on a page whose rows 3 and 4 (and further detail
// rows, to `last_detail`) are at `detail` on, and whose footer is `footer`.
void expect_page(std::vector<std::string>& want, int first_detail, int last_detail, int footer) {
  for (int r = first_detail; r <= last_detail; ++r) {
    const std::string row = std::to_string(r);
    want.push_back("明細 cf C" + row + " expression C" + row + ">Other!$A$1");
    want.push_back("明細 cf D" + row + " dataBar ");
    want.push_back("明細 cf D" + row + " dataBar ");
    want.push_back("明細 dv B" + row + " list Other!$A$1:$A$3");
  }
  const std::string row = std::to_string(footer);
  want.push_back("明細 cf E" + row + " expression E" + row + ">Other!$A$2");
  want.push_back("明細 dv E" + row + " list Other!$B$1:$B$2");
}

TEST_F(XlsExtensionTest, ExtensionRulesAndListsGoWithEveryPageAndBlock) {
  struct Case {
    const char* name;
    uint8_t mode;
    std::vector<std::string> lines;
    std::vector<std::array<int, 3>> pages;  // first and last detail row, footer
    const char* twins;                     // rules and data bars in all
  };
  // Page mode 1: three pages of 5 rows. Page mode 0 (2 header rows,
  // blocks of 1 row): two blocks inserted in front of the footer, copies
  // of row 3, so the footer goes from row 5 to row 7.
  const std::vector<Case> cases = {
      {"3 pages", 1, {"DAT,3,1,x\t", "DAT,8,1,y\t", "DAT,13,1,z\t"}, {{3, 4, 5}, {8, 9, 10}, {13, 14, 15}}, "rules 12 bars 3"},
      {"2 blocks", 0, {"DAT,3,1,10\t", "DAT,6,1,20\t", "DAT,7,1,30\t", "DAT,5,3,50\t"}, {{3, 6, 7}}, "rules 10 bars 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    layout(5, 5, "", "noformula x14");
    job_file(c.lines);
    XlsJob j = c.mode == 1 ? job(1, 5, 5) : growing_job(5, 5, 2, 1);
    run(j);
    ASSERT_TRUE(texts().empty()) << texts()[0];
    int status = 0;
    EXPECT_EQ((testsupport::run_sheet_tool("strict '" + file(".xlsx") + "'", &status), status), 0);
    std::vector<std::string> want;
    for (const auto& p : c.pages) expect_page(want, p[0], p[1], p[2]);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(sorted_lines(run_tool("anchored '" + file(".xlsx") + "'")), want);
    // Each data bar's main rule names its own twin on its own cells; no
    // id or priority twice.
    EXPECT_EQ(sorted_lines(run_tool("twins '" + file(".xlsx") + "'")), std::vector<std::string>{c.twins});
    // LibreOffice Calc reads the same and saves it so.
    std::string again = run_tool("office '" + file(".xlsx") + "' '" + (m_drives.root() / "office").string() + "'");
    while (!again.empty() && again.back() == '\n') again.pop_back();
    EXPECT_EQ(sorted_lines(run_tool("anchored '" + again + "'")), want);
  }
}

// A part of the extension list this system does not understand stays
// where it was; the user is told once, and the result is written.
TEST_F(XlsExtensionTest, APartThePagesCannotTakeIsNamedOnce) {
  layout(5, 5, "", "noformula x14 sparkline");
  job_file({"DAT,3,1,x\t", "DAT,8,1,y\t", "DAT,13,1,z\t"});
  XlsJob j = job(1, 5, 5);
  run(j);
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0], "ファイル[" + m_base + ".lay]の次の部分は、各ページに写せないため、元の位置のままです。\nx14:sparklineGroups");
  EXPECT_TRUE(exists(".xlsx"));
}

}  // namespace
}  // namespace exporttest
