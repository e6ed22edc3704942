// Printing and preview of results: the pages as an office program lays
// them out, with computed formulas, read back with pdftotext and pdfinfo
// (poppler-utils); the saved result's values read by openpyxl.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <iterator>
#include <set>
#include <sstream>

#include "tests/export/sheet_job_fixture.h"

namespace exporttest {
namespace {

// A command's standard output.
std::string output_of(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  pclose(p);
  return out;
}

// The PDF's text (Shift-JIS, like the literals here), as laid out.
std::string pdf_text(const stdfs::path& pdf) {
  return platform::codepage::from_utf8(output_of("pdftotext -layout -enc UTF-8 '" + pdf.string() + "' -"));
}

int pdf_pages(const stdfs::path& pdf) {
  std::string info = output_of("pdfinfo '" + pdf.string() + "'");
  size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

class XlsPrintTest : public SheetJobTest {
 protected:
  // The invoice template (tests/export/tools/sheet_tool.py invoice) and
  // three detail lines as the calling programs write them: padded,
  // grouped, full-width, with a yen sign.
  XlsJob invoice_job(int scale = 0, const std::vector<std::string>& more = {}) {
    run_tool("invoice '" + file(".lay") + "'" + (scale ? " " + std::to_string(scale) : ""));
    std::vector<std::string> lines{"DAT,4,1,ボルト\t", "DAT,4,2,   10\t", "DAT,4,3,  1,200\t", "DAT,5,1,ナット\t",
                                   "DAT,5,2,5\t",      "DAT,5,3,12.5\t",  "DAT,6,1,ワッシャ\t", "DAT,6,2,１００\t",
                                   "DAT,6,3,\\30\t"};
    lines.insert(lines.end(), more.begin(), more.end());
    job_file(lines);
    return job(1, 12, 4);
  }
  // Amounts 12,000, 62.5 and 3,000; subtotal 15,062.5; tax ROUND(1,506.25)
  // = 1,506; total 16,568.5. Shown as #,##0.
  static void expect_invoice(const std::string& text) {
    // Whole words of the laid-out text: "13" must stand alone.
    std::istringstream words(text);
    std::set<std::string> shown{std::istream_iterator<std::string>(words), {}};
    for (const char* word : {"請求書", "ボルト", "12,000", "1,200", "63", "13", "3,000", "15,063", "1,506", "16,569"})
      EXPECT_TRUE(shown.count(word)) << word << "\n" << text;
    EXPECT_FALSE(shown.count("12.5")) << text;
    EXPECT_EQ(text.find("税率"), std::string::npos) << "the other sheet is not printed\n" << text;
  }
  std::vector<stdfs::path> printed(const stdfs::path& port) { return {stdfs::directory_iterator(port), {}}; }
  // The job printed on the default printer without a message: its one PDF
  // (empty after a failure).
  stdfs::path print_alone(XlsJob j) {
    j.PrintAfter = 1;
    j.SheetNo = 1;
    auto port = default_printer();
    run(j);
    EXPECT_TRUE(texts().empty()) << texts()[0];
    auto jobs = printed(port);
    EXPECT_EQ(jobs.size(), 1u);
    return jobs.size() == 1 ? jobs[0] : stdfs::path();
  }
};

TEST_F(XlsPrintTest, APrintedInvoiceShowsItsComputedAmounts) {
  // A deposit in the layout's local yen format (0x5C is the yen sign).
  stdfs::path pdf = print_alone(invoice_job(0, {"DAT,2,4,-1234\t", "FMT,2,4,\\#,##0;[赤]-\\#,##0\t"}));
  ASSERT_FALSE(pdf.empty());
  EXPECT_EQ(pdf_pages(pdf), 1);
  expect_invoice(pdf_text(pdf));
  const std::string utf8_text = output_of("pdftotext -layout -enc UTF-8 '" + pdf.string() + "' -");
  EXPECT_NE(utf8_text.find(reinterpret_cast<const char*>(u8" -¥1,234\n")), std::string::npos) << utf8_text;
  // The saved result carries the values for readers that do not compute.
  std::string values = platform::codepage::from_utf8(run_tool("values '" + file(".xlsx") + "'"));
  for (const char* v : {"請求書!D4 n 12000\n", "請求書!D5 n 62.5\n", "請求書!D9 n 15062.5\n", "請求書!D10 n 1506\n",
                        "請求書!D11 n 16568.5\n", "請求書!C6 n 30\n"})
    EXPECT_NE(values.find(v), std::string::npos) << v << values;
}

// A layout saved by an office program carries the results it computed
// from its author's cells (999 here, wrong on purpose): the printed page
// and the saved result show the totals of the result's own cells.
TEST_F(XlsPrintTest, ResultsSavedInTheLayoutAreComputedAgain) {
  XlsJob j = invoice_job();
  run_tool("stale '" + file(".lay") + "'");
  stdfs::path pdf = print_alone(j);
  ASSERT_FALSE(pdf.empty());
  const std::string text = pdf_text(pdf);
  expect_invoice(text);
  EXPECT_EQ(text.find("999"), std::string::npos) << text;
  std::string values = platform::codepage::from_utf8(run_tool("values '" + file(".xlsx") + "'"));
  // 1,200 + 12.5 + 30 on the other sheet; no empty line keeps 999.
  for (const char* v : {"請求書!D9 n 15062.5\n", "請求書!D11 n 16568.5\n", "設定!B2 n 1242.5\n"})
    EXPECT_NE(values.find(v), std::string::npos) << v << values;
  EXPECT_EQ(values.find("999"), std::string::npos) << values;
}

// The layout's page setup holds: scaled to 50 %, six pages of the
// template fit on one sheet of paper, where they need two at full size.
TEST_F(XlsPrintTest, TheLayoutsScalingDecidesThePages) {
  auto port = default_printer();
  for (int scale : {0, 50}) {
    XlsJob j = invoice_job(scale);
    job_file({"DAT,4,1,a\t", "DAT,16,1,b\t", "DAT,28,1,c\t", "DAT,40,1,d\t", "DAT,52,1,e\t", "DAT,64,1,f\t"});
    j.PrintAfter = 1;
    j.SheetNo = 1;
    run(j);
    ASSERT_TRUE(texts().empty()) << texts()[0];
    auto jobs = printed(port);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(pdf_pages(jobs[0]), scale ? 1 : 2) << scale;
    stdfs::remove(jobs[0]);
  }
}

// The viewer may hand the file to one already running and end at once:
// the preview stays in the user's folder until the next one replaces it.
TEST_F(XlsPrintTest, ThePreviewOutlivesItsViewer) {
  auto root = fake_desktop();
  set_env("XDG_CACHE_HOME", (m_drives.root() / "cache").string());
  XlsJob j = invoice_job();
  j.PreviewAfter = 1;
  run(j);
  ASSERT_TRUE(texts().empty()) << texts()[0];
  std::string rec = wait_record(root, 2);
  ASSERT_EQ(rec.rfind("viewer ", 0), 0u) << rec;
  stdfs::path pdf = rec.substr(7, rec.find('\n') - 7);
  ASSERT_TRUE(stdfs::exists(pdf)) << pdf;
  expect_invoice(pdf_text(pdf));
  // The next preview of this process replaces it.
  j = invoice_job();
  j.PreviewAfter = 1;
  run(j);
  rec = wait_record(root, 4);
  size_t second = rec.find("viewer ", 1);
  ASSERT_NE(second, std::string::npos) << rec;
  stdfs::path next = rec.substr(second + 7, rec.find('\n', second) - second - 7);
  EXPECT_TRUE(stdfs::exists(next)) << next;
  EXPECT_FALSE(stdfs::exists(pdf)) << pdf;
}

// Another process's preview that its viewer may still show stays; one a
// day old goes.
TEST_F(XlsPrintTest, APreviewLeavesOtherProcessesPreviewsAlone) {
  fake_desktop();
  const stdfs::path previews = m_drives.root() / "cache" / "tabulo32" / "preview";
  set_env("XDG_CACHE_HOME", (m_drives.root() / "cache").string());
  for (const char* other : {"p999999-recent", "p999998-old"}) {
    stdfs::create_directories(previews / other);
    std::ofstream(previews / other / "OUT.pdf") << "%PDF";
  }
  const auto two_days = std::chrono::hours(48);
  stdfs::last_write_time(previews / "p999998-old", stdfs::file_time_type::clock::now() - two_days);
  XlsJob j = invoice_job();
  j.PreviewAfter = 1;
  run(j);
  ASSERT_TRUE(texts().empty()) << texts()[0];
  EXPECT_TRUE(stdfs::exists(previews / "p999999-recent" / "OUT.pdf"));
  EXPECT_FALSE(stdfs::exists(previews / "p999998-old"));
  size_t own = 0;
  for (const auto& f : stdfs::directory_iterator(previews))
    own += f.path().filename().string().rfind("p" + std::to_string(getpid()) + "-", 0) == 0;
  EXPECT_EQ(own, 1u);
}

// The office program calculates and prints in the Japanese locale
// whatever locale the caller runs in: era dates and weekday names as the
// application shows them.
TEST_F(XlsPrintTest, EraDatesAndWeekdaysAreJapaneseWhateverTheCallersLocale) {
  set_env("LANG", "C.UTF-8");
  set_env("LC_ALL", "C.UTF-8");
  layout(5, 3, "", "noformula");
  job_file({"CFM,2,1,=TEXT(DATE(2023,3,15),\"ggge年m月d日\")\t", "CFM,2,2,=TEXT(DATE(2023,3,15),\"aaa\")\t",
            "CFM,2,3,=TEXT(DATE(2023,3,15),\"aaaa\")\t"});
  stdfs::path pdf = print_alone(job(1, 5, 3));
  ASSERT_FALSE(pdf.empty());
  const std::string text = pdf_text(pdf);
  for (const char* shown : {"令和5年3月15日", "水", "水曜日"}) EXPECT_NE(text.find(shown), std::string::npos) << shown << text;
  std::string values = platform::codepage::from_utf8(run_tool("values '" + file(".xlsx") + "'"));
  for (const char* v : {"明細!A2 s 令和5年3月15日\n", "明細!B2 s 水\n", "明細!C2 s 水曜日\n"})
    EXPECT_NE(values.find(v), std::string::npos) << v << values;
}

// What the office program cannot calculate is named, cell and function,
// when the result is saved (without a result of the program's making)
// and when it is printed.
TEST_F(XlsPrintTest, FormulasTheOfficeProgramCannotCalculateAreNamed) {
  layout(5, 3, "", "noformula");
  job_file({"CFM,2,1,=NUMBERSTRING(123,1)\t", "CFM,2,2,=YEN(1234,0)\t", "CFM,2,3,=TEXT(123,\"[DBNum1]\")\t",
            "CFM,3,1,=DATESTRING(DATE(2023,3,15))\t", "CFM,3,2,=PHONETIC(A4)\t", "CFM,3,3,=TEXT(123,\"G/標準\")\t",
            "CFM,4,1,=TEXT(5,\"0\")&\"NUMBERSTRING(\"\t"});
  XlsJob j = job(1, 5, 3);
  j.PrintAfter = 1;
  j.SheetNo = 1;
  auto port = default_printer();
  run(j);
  const std::string list =
      "明細!A2 NUMBERSTRING\n明細!B2 YEN\n明細!C2 TEXT(\"[DBNum1]\")\n明細!A3 DATESTRING\n明細!B3 PHONETIC\n"
      "明細!C3 TEXT(\"G/標準\")";
  ASSERT_EQ(texts().size(), 2u);
  EXPECT_EQ(texts()[0],
            "次の数式はLibreOffice Calcで計算出来ないため、計算結果を保存していません。\n"
            "計算結果は、ブックを開いた時に計算されます。\n" + list);
  EXPECT_EQ(texts()[1], "次の数式はLibreOffice Calcで計算出来ないため、正しく表示・印刷されません。\n" + list);
  EXPECT_EQ(printed(port).size(), 1u);
  // No "#NAME?" nor a wrong text is saved; the others are.
  std::string values = platform::codepage::from_utf8(run_tool("values '" + file(".xlsx") + "'"));
  EXPECT_EQ(values.find("#NAME?"), std::string::npos) << values;
  EXPECT_EQ(values.find("標準"), std::string::npos) << values;
  EXPECT_NE(values.find("明細!A4 s 5NUMBERSTRING(\n"), std::string::npos) << values;
}

// A defined name holding such a function is looked through: a cell that
// uses it is named as one that calls it, directly or through another name.
TEST_F(XlsPrintTest, NamesHoldingWhatTheOfficeProgramCannotCalculateAreNamed) {
  struct Case {
    const char* formula;
    const char* named;  // "" for none
  };
  const Case cases[] = {
      {"=金額文字", "明細!A2 名前[金額文字]のNUMBERSTRING"},
      {"=LEN(金額円)", "明細!A2 名前[金額円]の名前[金額文字]のNUMBERSTRING"},
      {"=倍率*123", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    layout(5, 3, "", "noformula namedfn");
    job_file({std::string("CFM,2,1,") + c.formula + "\t"});
    XlsJob j = job(1, 5, 3);
    size_t before = texts().size();
    run(j);
    std::string values = platform::codepage::from_utf8(run_tool("values '" + file(".xlsx") + "'"));
    if (*c.named == 0) {
      EXPECT_EQ(texts().size(), before);
      EXPECT_NE(values.find("明細!A2 n 246\n"), std::string::npos) << values;
      continue;
    }
    ASSERT_EQ(texts().size(), before + 1);
    EXPECT_EQ(texts().back(),
              "次の数式はLibreOffice Calcで計算出来ないため、計算結果を保存していません。\n"
              "計算結果は、ブックを開いた時に計算されます。\n" + std::string(c.named));
    // No result of the office program's making ("#REF!", "#NAME?") is saved.
    EXPECT_EQ(values.find("明細!A2 "), std::string::npos) << values;
  }
}

}  // namespace
}  // namespace exporttest
