// Job records, page growth and column letters.
#include <gtest/gtest.h>

#include "export/job/job_record.h"
#include "export/job/page_growth.h"
#include "export/run/column_chars.h"
#include "export/run/messages.h"
#include "export/tabulo32.h"
#include "tests/support/scripted_boxes.h"

namespace {

using namespace yorb::tabulo;

// Exercises the job-line parser, the page-growth counter and the column-letter conversion
// directly, without building a workbook, and then the module's COM entry points. The parser has
// three outcomes: a record, a record tagged Other for lines that are not its concern, and an empty
// result with a message for a faulty one. PageGrowth keeps state between calls, so each
// expectation depends on the rows given before it.
TEST(JobRecord, FieldsOfBothForms) {
  std::string error;
  // Only the first commas separate fields, so the text keeps its own comma and ends at the TAB.
  auto dat = parse_job_line("DAT,3,2,A,B\tignored", error);
  ASSERT_TRUE(dat);
  EXPECT_EQ(dat->tag, Tag::DAT);
  EXPECT_EQ(dat->r, 3);
  EXPECT_EQ(dat->c, 2);
  EXPECT_EQ(dat->text, "A,B");
  auto mrg = parse_job_line("MRG,1.9,2,-0.5e1,4,t\t", error);
  ASSERT_FALSE(mrg);  // r2 cut toward zero is -5: no row
  auto cbo = parse_job_line("CBO, 2,1 ,3.7,2,9\t", error);
  ASSERT_TRUE(cbo);
  EXPECT_EQ(cbo->r, 2);
  EXPECT_EQ(cbo->r2, 3);
  EXPECT_EQ(cbo->text, "9");
}

TEST(JobRecord, OtherTagsAndLowerCaseAreNoRecordsAndNoFaults) {
  std::string error;
  // DATA shares its first letters with a known tag, so the whole tag has to match.
  for (const char* line : {"XYZ,1,1,a\t", "dat,1,1,a\t", "", "DATA,1,1,x\t", "no commas"}) {
    auto r = parse_job_line(line, error);
    ASSERT_TRUE(r) << line;
    EXPECT_EQ(r->tag, Tag::Other) << line;
  }
}

TEST(JobRecord, TrailBytesAreNeverDelimiters) {
  std::string error;
  // ソ and 表 end in 0x5C; no Shift-JIS trail byte is a comma or TAB, but the
  // scan steps whole characters all the same.
  auto r = parse_job_line("DAT,1,1,ソ表,x\t", error);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text, "ソ表,x");
}

TEST(JobRecord, ALoneLeadByteBeforeTheTabIsOneByteOfText) {
  std::string error;
  // 0x82 opens a two-byte character, but a TAB cannot be its second byte, so the TAB still ends
  // the text.
  auto r = parse_job_line("DAT,1,1,ab\x82\tx", error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->text, "ab\x82");
  auto c = parse_job_line("DAT,1,\x82,x\t", error);  // a lead byte before a comma
  ASSERT_TRUE(!c);
  EXPECT_EQ(error, "列番号は1～702です。");
}

TEST(JobRecord, PictureTextKeepsCommasOfTheFileName) {
  auto p = parse_picture_text("40,30.5,C:\\a,b.png");
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(p->width, 40);
  EXPECT_DOUBLE_EQ(p->height, 30.5);
  EXPECT_EQ(p->file, "C:\\a,b.png");
  EXPECT_FALSE(parse_picture_text("40,30"));
  EXPECT_FALSE(parse_picture_text("0,30,a.png"));
}

TEST(PageGrowth, ModeZeroRoundsTheExtentToWholeBlocks) {
  // With 5 header rows and blocks of 3, row 6 needs one block (5 + 3 = 8), row 9 two (11) and row
  // 12 three (14). Extent 11 already passes the page's 10 rows, but a block is added only when the
  // record's row does, as 12 does.
  PageGrowth g({0, 5, 10, 3});
  auto s = g.on_row(6);
  EXPECT_EQ(s.add_page, 1u);
  EXPECT_FALSE(s.add_block);
  EXPECT_EQ(g.extent(), 8u);
  s = g.on_row(9);
  EXPECT_EQ(s.add_page, 0u);
  EXPECT_FALSE(s.add_block);  // not beyond PageRows
  EXPECT_EQ(g.extent(), 11u);
  s = g.on_row(12);
  EXPECT_TRUE(s.add_block);
  EXPECT_EQ(g.extent(), 14u);
  EXPECT_EQ(g.last_row(), 14u);
}

TEST(PageGrowth, ModeOneAddsAtMostOnePagePerRecord) {
  PageGrowth g({1, 0, 50, 0});
  EXPECT_EQ(g.on_row(3).add_page, 1u);
  EXPECT_EQ(g.on_row(60).add_page, 2u);
  EXPECT_EQ(g.on_row(120).add_page, 3u);
  // Row 400 would need eight pages of 50, but the call adds only the fourth, which leaves the last
  // row at 4 * 50 = 200.
  EXPECT_EQ(g.on_row(400).add_page, 4u);
  EXPECT_EQ(g.on_row(10).add_page, 0u);
  EXPECT_EQ(g.last_row(), 200u);
}

TEST(PageGrowth, OtherModesNeverGrow) {
  PageGrowth g({2, 0, 10, 1});
  EXPECT_EQ(g.on_row(100).add_page, 0u);
  EXPECT_EQ(g.pages(), 0u);
}

TEST(ColumnCharN, LettersOfTheJobColumns) {
  const std::pair<int, const char*> cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {256, "IV"}, {702, "ZZ"}};
  for (auto [n, letters] : cases) EXPECT_STREQ(ColumnCharN(n), letters) << n;
}

TEST(ColumnCharN, OutsideTheJobColumnsIsRefusedWithAMessage) {
  for (int n : {0, -1, 703, 100000}) {
    // A new set of boxes for each number makes the count below belong to this call alone.
    testsupport::ScriptedBoxes boxes({1});
    EXPECT_STREQ(ColumnCharN(n), "") << n;
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find(std::to_string(n)), std::string::npos);
  }
}

}  // namespace

namespace {

TEST(ComponentEntryPoints, TheModuleOffersNoClass) {
  // Starting from a non-null pointer shows that the call itself clears it.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(DllGetClassObject(nullptr, nullptr, &object), static_cast<int32_t>(0x80040111));
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(DllCanUnloadNow(), 0);
  EXPECT_EQ(DllRegisterServer(), 0);
}

}  // namespace
