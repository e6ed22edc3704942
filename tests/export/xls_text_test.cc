// Job texts with bytes XML cannot carry and with markup, in every kind of
// line: the result must parse, part by part, in a strict parser and open
// in openpyxl, with the markup kept and the unusable bytes left out.
#include <vector>

#include "tests/export/sheet_job_fixture.h"

namespace exporttest {
namespace {

using XlsTextTest = SheetJobTest;

struct Piece {
  std::string bytes;  // in the job line (TAB and CR LF end a line, so never those)
  std::string kept;   // what a reader finds
};

const std::vector<Piece>& pieces() {
  static const std::vector<Piece> kPieces = {
      {"\x01", ""}, {"\x08", ""},  {"\x0B", ""},  {"\x0C", ""}, {"\x1A", ""}, {"\x1F", ""},
      {"<", "<"},   {">", ">"},    {"&", "&"},    {"'", "'"},   {"]]>", "]]>"}, {"&amp;", "&amp;"},
      {"<x/>", "<x/>"}, {"\x7F", "\x7F"}, {"\x01<\x1F&", "<&"},
  };
  return kPieces;
}

// A formula's text literal holds a quote doubled.
std::string doubled_quotes(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out;
}

TEST_F(XlsTextTest, EveryKindOfLineMakesAWorkbookThatOpensStrictly) {
  layout(40, 6, "", "noformula");
  std::vector<std::string> lines;
  for (size_t i = 0; i < pieces().size(); ++i) {
    const std::string r = std::to_string(i + 11), p = pieces()[i].bytes;  // below the template's own cells
    lines.push_back("DAT," + r + ",1,a" + p + "b\t");              // a shared string
    lines.push_back("FMT," + r + ",2,0\"a" + p + "b\"\t");         // an attribute of the styles
    lines.push_back("CFM," + r + ",3,=\"a" + doubled_quotes(p + "\"") + "b\"\t");  // a formula
    lines.push_back("CFM," + r + ",4,a" + p + "b\t");              // a value put as a formula
    lines.push_back("DAT," + r + ",5,1\t");
  }
  job_file(lines);
  XlsJob j = job(1, 40, 6);
  run(j);
  ASSERT_TRUE(texts().empty()) << texts()[0];
  int status = 0;
  std::string faults = testsupport::run_sheet_tool("strict '" + file(".xlsx") + "'", &status);
  EXPECT_EQ(status, 0) << faults;
  auto d = dump();
  for (size_t i = 0; i < pieces().size(); ++i) {
    const std::string r = std::to_string(i + 11), k = pieces()[i].kept;
    EXPECT_TRUE(has(d, "明細!A" + r + " s a" + k + "b")) << i;
    EXPECT_TRUE(has(d, "明細!B" + r + " numfmt 0\"a" + k + "b\"")) << i;
    EXPECT_TRUE(has(d, "明細!C" + r + " f =\"a" + doubled_quotes(k + "\"") + "b\"")) << i;
    EXPECT_TRUE(has(d, "明細!D" + r + " s a" + k + "b")) << i;
  }
}

// Texts that look like the format's own escape of a character ("_x000D_"
// stands for CR) are read back as given by LibreOffice Calc.
TEST_F(XlsTextTest, TextsLikeTheFormatsEscapeReadBackAsGiven) {
  const std::vector<std::string> given = {"_x000D_", "_x005F_x0041_", "a_x0041_b_x0042_", "_x00_", "x_x000A", "_x0020_", "_x_"};
  layout(20, 2, "", "noformula");
  std::vector<std::string> lines;
  for (size_t i = 0; i < given.size(); ++i) lines.push_back("DAT," + std::to_string(i + 11) + ",1," + given[i] + "\t");
  job_file(lines);
  XlsJob j = job(1, 20, 2);
  run(j);
  ASSERT_TRUE(texts().empty()) << texts()[0];
  std::string read = run_tool("office_texts '" + file(".xlsx") + "' '" + (m_drives.root() / "office").string() + "'");
  for (size_t i = 0; i < given.size(); ++i)
    EXPECT_NE(read.find("\nA" + std::to_string(i + 11) + " " + given[i] + "\n"), std::string::npos) << given[i] << "\n" << read;
}

// A name takes letters, digits and a few marks only: one with anything
// else is refused with its line, and nothing is written.
TEST_F(XlsTextTest, NamesWithBadBytesAreRefusedWithTheirLine) {
  layout(5, 2, "", "noformula");
  for (const auto& piece : pieces()) {
    for (const std::string& line : {"CNA,1,1,N" + piece.bytes + "\t", "CNR,1,1,2,2,N" + piece.bytes + "\t"}) {
      job_file({"DAT,1,1,x\t", line});
      XlsJob j = job(1, 5, 2);
      size_t before = texts().size();
      run(j);
      ASSERT_EQ(texts().size(), before + 1) << line;
      EXPECT_EQ(texts().back(), "ファイル[" + m_base + ".txt]の2行目: 名前[N" + piece.bytes + "]は使えません。");
      EXPECT_FALSE(exists(".xlsx"));
    }
  }
}

}  // namespace
}  // namespace exporttest
