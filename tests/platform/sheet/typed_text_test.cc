// Texts put into cells: which become numbers as the application reads
// them typed (Japanese settings), and local number format codes in the
// file's own form.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/codepage/utf8.h"
#include "platform/proc/clock.h"
#include "platform/sheet/number_format_local.h"
#include "platform/sheet/typed_number.h"

namespace {

using namespace platform::sheet;

// m"月"d"日", the format a month and day typed alone get.
const char* const kMonthDay = reinterpret_cast<const char*>(u8"m\"月\"d\"日\"");

// A whole number of 400 digits: past a double's range.
const std::string kFourHundredDigitsText = "1" + std::string(399, '0');
const char* const kFourHundredDigits = kFourHundredDigitsText.c_str();

struct NumberCase {
  const char* text;  // Shift-JIS
  bool number;
  double value;
  const char* format;  // for a General cell (UTF-8); "" keeps General
};

// Failure output names the case (Shift-JIS escaped).
void PrintTo(const NumberCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

// A clock at 2027-01-01 00:30 in Japan (2026-12-31 15:30 UTC): a date
// without a year takes the local year.
class TypedNumber : public ::testing::TestWithParam<NumberCase> {
 protected:
  void SetUp() override { platform::proc::set_clock(std::make_shared<platform::proc::FixedClock>(1798731000000)); }
  void TearDown() override { platform::proc::set_clock(nullptr); }
};

TEST_P(TypedNumber, ReadsAsTheApplicationDoes) {
  const auto& c = GetParam();
  auto n = read_typed_number(c.text);
  ASSERT_EQ(n.has_value(), c.number) << c.text;
  if (!n) return;
  EXPECT_DOUBLE_EQ(n->value, c.value) << c.text;
  EXPECT_EQ(n->format, c.format) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypedNumber,
    ::testing::Values(NumberCase{"1234", true, 1234, ""}, NumberCase{"0012", true, 12, ""},
                      NumberCase{"-4.50", true, -4.5, ""}, NumberCase{"+7", true, 7, ""},
                      NumberCase{"     1234", true, 1234, ""},       // the job file's padded amounts
                      NumberCase{"  1234  ", true, 1234, ""},
                      NumberCase{"1,234", true, 1234, "#,##0"}, NumberCase{"-1,234,567", true, -1234567, "#,##0"},
                      NumberCase{"1,234.5", true, 1234.5, "#,##0.00"},
                      NumberCase{"１２３４", true, 1234, ""},          // full width
                      NumberCase{"　１，２３４　", true, 1234, "#,##0"},
                      NumberCase{"12%", true, 0.12, "0%"}, NumberCase{"12.5%", true, 0.125, "0.00%"},
                      NumberCase{"\\1,000", true, 1000, "\"\xC2\xA5\"#,##0;\"\xC2\xA5\"\\-#,##0"},
                      NumberCase{"-\\1,000", true, -1000, "\"\xC2\xA5\"#,##0;\"\xC2\xA5\"\\-#,##0"},
                      NumberCase{"\\-1,000", true, -1000, "\"\xC2\xA5\"#,##0;\"\xC2\xA5\"\\-#,##0"},
                      NumberCase{"￥500", true, 500, "\"\xC2\xA5\"#,##0;\"\xC2\xA5\"\\-#,##0"},
                      NumberCase{"1.5E3", true, 1500, "0.00E+00"}, NumberCase{"1e5", true, 100000, "0.00E+00"},
                      NumberCase{"2E-2", true, 0.02, "0.00E+00"},
                      // Beyond a double's range: text, as the application keeps it.
                      NumberCase{"1E400", false, 0, ""}, NumberCase{"-1E400", false, 0, ""},
                      NumberCase{"1E400%", false, 0, ""}, NumberCase{"1.8E308", false, 0, ""},
                      NumberCase{kFourHundredDigits, false, 0, ""}, NumberCase{"1.7E308", true, 1.7E308, "0.00E+00"},
                      NumberCase{"(500)", true, -500, ""}, NumberCase{"(1,500)", true, -1500, "#,##0"},
                      NumberCase{"", false, 0, ""}, NumberCase{"   ", false, 0, ""}, NumberCase{"A,B", false, 0, ""},
                      NumberCase{"1,23", false, 0, ""}, NumberCase{"1234,567", false, 0, ""},
                      NumberCase{",123", false, 0, ""}, NumberCase{"1.2.3", false, 0, ""},
                      NumberCase{"=1+2", false, 0, ""}, NumberCase{"12-34", false, 0, ""},
                      NumberCase{"(-500)", false, 0, ""}, NumberCase{"\\12%", false, 0, ""},
                      NumberCase{"1E", false, 0, ""}, NumberCase{"部品1", false, 0, ""},
                      NumberCase{"1 234", false, 0, ""}, NumberCase{".", false, 0, ""},
                      // Dates and times as day numbers from 1899-12-30 (the application's from March
                      // 1900 on; computed by Python's datetime).
                      NumberCase{"2026/12/17", true, 46373, "yyyy/m/d"},
                      NumberCase{"２０２６／１２／１７", true, 46373, "yyyy/m/d"},
                      NumberCase{"2024-02-29", true, 45351, "yyyy/m/d"},
                      NumberCase{"10:30", true, 0.4375, "h:mm"}, NumberCase{"18:00:36", true, 0.75041666666666663, "h:mm:ss"},
                      NumberCase{"2026/12/17 12:00", true, 46373.5, "yyyy/m/d h:mm"},
                      // Leap days of the four-hundred-year rule and the first day the
                      // application counts as Python does.
                      NumberCase{"2000/2/29", true, 36585, "yyyy/m/d"}, NumberCase{"2100/2/29", false, 0, ""},
                      NumberCase{"2100/2/28", true, 73109, "yyyy/m/d"}, NumberCase{"1900/3/1", true, 61, "yyyy/m/d"},
                      NumberCase{"2026/2/29", false, 0, ""}, NumberCase{"2026/13/1", false, 0, ""},
                      NumberCase{"24:00", false, 0, ""}, NumberCase{"10:60", false, 0, ""},
                      NumberCase{"2026/12", false, 0, ""}, NumberCase{"1900/2/28", false, 0, ""},
                      // A month and day: this year's (2027 by the clock above).
                      NumberCase{"12/17", true, 46738, kMonthDay}, NumberCase{"1/1", true, 46388, kMonthDay},
                      NumberCase{"１２／１７", true, 46738, kMonthDay},
                      NumberCase{"12/17 10:30", true, 46738.4375, "yyyy/m/d h:mm"},
                      NumberCase{"2/29", false, 0, ""}, NumberCase{"13/1", false, 0, ""},
                      NumberCase{"12/32", false, 0, ""}, NumberCase{"0/5", false, 0, ""},
                      NumberCase{"123/4", false, 0, ""}, NumberCase{"12/17/2026", false, 0, ""}));

// One minute before the local new year the year is still 2026.
TEST(TypedDate, AMonthAndDayTakeTheLocalYearOfTheClock) {
  platform::proc::set_clock(std::make_shared<platform::proc::FixedClock>(1798729140000));  // 2026-12-31 23:59 JST
  auto n = read_typed_number("12/17");
  platform::proc::set_clock(nullptr);
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(n->value, 46373);
}

struct FormatCase {
  const char* local;    // NumberFormatLocal, Shift-JIS
  const char8_t* file;  // the file's code, UTF-8
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.local); }

class LocalFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(LocalFormat, BecomesTheFilesCode) {
  EXPECT_EQ(format_code_of_local(platform::codepage::to_utf8(GetParam().local)),
            reinterpret_cast<const char*>(GetParam().file));
}

// The yen formats as the Japanese application writes them in its files
// (its own currency and accounting formats: "¥" quoted, then an escaped
// minus), where its local form shows the yen sign as 0x5C.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalFormat,
    ::testing::Values(FormatCase{"G/標準", u8"General"}, FormatCase{"#,##0", u8"#,##0"},
                      FormatCase{"#,##0;[赤]-#,##0", u8"#,##0;[Red]-#,##0"},
                      FormatCase{"[青]0;[緑]-0;[黒]0;[白]@", u8"[Blue]0;[Green]-0;[Black]0;[White]@"},
                      FormatCase{"[黄]0;[紫]0;[水]0", u8"[Yellow]0;[Magenta]0;[Cyan]0"},
                      FormatCase{"[色10]0", u8"[Color10]0"},
                      FormatCase{"ggge年m月d日", u8"[$-411]ggge\"年\"m\"月\"d\"日\""},
                      FormatCase{"yyyy/m/d(aaa)", u8"[$-411]yyyy/m/d(aaa)"},
                      FormatCase{"[$-411]ge.m.d", u8"[$-411]ge.m.d"},
                      FormatCase{"yyyy\"年\"m\"月\"", u8"yyyy\"年\"m\"月\""},
                      FormatCase{"0.00E+00", u8"0.00E+00"}, FormatCase{"0.00e+00", u8"0.00e+00"},
                      FormatCase{"##0.0e-0", u8"##0.0e-0"},
                      FormatCase{"G/標準\"個\"", u8"General\"個\""},
                      FormatCase{"#,##0円", u8"#,##0\"円\""},
                      FormatCase{"[DBNum1]G/標準", u8"[DBNum1]General"},
                      FormatCase{"\\#,##0", u8"\"¥\"#,##0"},
                      FormatCase{"\\#,##0.00", u8"\"¥\"#,##0.00"},
                      FormatCase{"\\#,##0;\\-#,##0", u8"\"¥\"#,##0;\"¥\"\\-#,##0"},
                      FormatCase{"\\#,##0;[赤]\\-#,##0", u8"\"¥\"#,##0;[Red]\"¥\"\\-#,##0"},
                      FormatCase{"\\#,##0;[赤]-\\#,##0", u8"\"¥\"#,##0;[Red]-\"¥\"#,##0"},
                      FormatCase{"_ \\* #,##0_ ;_ \\* \\-#,##0_ ;_ \\* \"-\"_ ;_ @_ ",
                                 u8"_ \"¥\"* #,##0_ ;_ \"¥\"* \\-#,##0_ ;_ \"¥\"* \"-\"_ ;_ @_ "},
                      // Without a yen amount 0x5C escapes the next character.
                      FormatCase{"#,##0;[赤]\\-#,##0", u8"#,##0;[Red]\\-#,##0"},
                      FormatCase{"0\\個", u8"0\\個"}, FormatCase{"\"\\\"0", u8"\"\\\"0"}));

}  // namespace
