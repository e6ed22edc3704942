/*
 * Checks the arithmetic of business years that end with a given closing month. Months of such a
 * year are numbered 0 to 11 from the month after closing, and the other functions give its name,
 * first day and last day. All take plain numbers and keep no state.
 */
#include "common/util/date/fiscal_period.h"

#include <gtest/gtest.h>

namespace {

// With closing month 3, April is index 0 and March is 11. MonthToSub gives the same answer with
// its arguments the other way round.
TEST(MonthSUB, IndexWithinTheBusinessYear) {
  const struct {
    uint32_t date;
    uint8_t closing;
    int8_t index;
  } cases[] = {
      {20230415, 3, 0},  {20230315, 3, 11},  {20230115, 3, 9}, {20231231, 3, 8},  {20230101, 12, 0},
      {20230715, 12, 6}, {20231215, 12, 11}, {20230215, 1, 0}, {20230115, 1, 11},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MonthSUB(c.date, c.closing), c.index) << c.date << "/" << int(c.closing);
    EXPECT_EQ(MonthToSub(c.closing, c.date), c.index);
  }
}

// SubToMonth must undo MonthSUB for all 144 pairs. The date is put together from the month: 4
// gives 20230015 + 400 = 20230415.
TEST(SubToMonth, CalendarMonthOfAnIndex) {
  for (uint8_t closing = 1; closing <= 12; ++closing) {
    for (uint8_t index = 0; index < 12; ++index) {
      const int8_t month = SubToMonth(index, closing);
      ASSERT_GE(month, 1);
      ASSERT_LE(month, 12);
      // Back and forth through the index of the 15th of that month.
      EXPECT_EQ(MonthSUB(20230015 + month * 100u, closing), index);
    }
  }
  EXPECT_EQ(SubToMonth(0, 3), 4);
  EXPECT_EQ(SubToMonth(11, 3), 3);
  EXPECT_EQ(SubToMonth(0, 12), 1);
}

// With closing month 3, April 2023 belongs to 2024 and March 2023 to 2023.
TEST(Nendo, NamedByTheYearInWhichItEnds) {
  EXPECT_EQ(Nendo(20230415, 3), 2024);
  EXPECT_EQ(Nendo(20230315, 3), 2023);
  EXPECT_EQ(Nendo(20231231, 12), 2023);
  EXPECT_EQ(Nendo(20230101, 12), 2023);
}

TEST(KishuMonth, MonthAfterTheClosingMonth) {
  EXPECT_EQ(KishuMonth(12), 1);
  EXPECT_EQ(KishuMonth(3), 4);
  EXPECT_EQ(KishuMonth(1), 2);
}

// KishuDate1 finds the start on or before a date, so 20230315 goes back to 20220401. KishuDate2
// takes the calendar year of the start itself.
TEST(KishuDate, FirstDayOfTheBusinessYear) {
  EXPECT_EQ(KishuDate1(3, 20230415), 20230401u);
  EXPECT_EQ(KishuDate1(3, 20230401), 20230401u);
  EXPECT_EQ(KishuDate1(3, 20230315), 20220401u);
  EXPECT_EQ(KishuDate1(12, 20230615), 20230101u);
  EXPECT_EQ(KishuDate2(12, 2024), 20240101u);
  EXPECT_EQ(KishuDate2(3, 2024), 20240401u);
  EXPECT_EQ(KishuDate2(11, 2024), 20241201u);
}

// The closing day still belongs to the ending year, and a February closing follows leap years:
// 20240229 but 20230228.
TEST(KimatsuDate1, LastDayOfTheBusinessYear) {
  const struct {
    uint8_t closing;
    uint32_t date, end;
  } cases[] = {
      {3, 20230415, 20240331},  {3, 20230315, 20230331}, {3, 20230331, 20230331},
      {12, 20230415, 20231231}, {2, 20230315, 20240229}, {2, 20220315, 20230228},
      {4, 20230501, 20240430},  {9, 20230930, 20230930}, {6, 20230701, 20240630},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KimatsuDate1(c.closing, c.date), c.end) << int(c.closing) << " " << c.date;
}

}  // namespace
