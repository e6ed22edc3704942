/*
 * Checks the shift of a yyyymmdd date by whole months, forward and back, against two tables of
 * known results. Each test walks its table, calls the function once per row and prints the date
 * and the month count when a row fails. Both hold a box script with no answers while they run.
 */
#include "common/util/date/month_shift.h"

#include <gtest/gtest.h>

#include "tests/support/scripted_boxes.h"

namespace {

struct ShiftCase {
  uint32_t date;
  uint8_t months;
  uint32_t result;
};

// A month end stays a month end: 20230228 plus 1 gives 20230331, while 20230129 is cut to
// 20230228. The count 255 is the largest a uint8_t holds and means 21 years and 3 months.
const ShiftCase kLater[] = {
    {20230131, 1, 20230228}, {20240131, 1, 20240229},  {20230430, 1, 20230531},
    {20230415, 1, 20230515}, {20231115, 3, 20240215},  {20230130, 1, 20230228},
    {20230228, 1, 20230331}, {20240229, 12, 20250228}, {20230228, 12, 20240229},
    {20231231, 2, 20240229}, {20230129, 1, 20230228},  {20230429, 1, 20230529},
    {20230615, 0, 20230615}, {20230630, 0, 20230630},  {20230115, 255, 20440415},
    {99991115, 1, 99991215}, {99991231, 1, 100000131},
};

const ShiftCase kBefore[] = {
    {20230331, 1, 20230228},
    {20230110, 1, 20221210},
    {20230531, 1, 20230430},
    {20230430, 1, 20230331},
    {20240331, 1, 20240229},
    {20240229, 12, 20230228},
    {20230130, 2, 20221130},
    {20230329, 1, 20230228},
    {20230115, 255, 20011015},
    {10215, 1, 10115},
    // Before year 1 there is no date.
    {10115, 1, 0},
};

// No box stops the shift: a box now would abort the test.
TEST(MonthLater, SameDayOrMonthEndMonthsLater) {
  testsupport::ScriptedBoxes no_boxes;
  for (const auto& c : kLater)
    EXPECT_EQ(MonthLater(c.date, c.months), c.result) << c.date << "+" << int(c.months);
}

TEST(MonthBefore, SameDayOrMonthEndMonthsEarlier) {
  testsupport::ScriptedBoxes no_boxes;
  for (const auto& c : kBefore)
    EXPECT_EQ(MonthBefore(c.date, c.months), c.result) << c.date << "-" << int(c.months);
}

}  // namespace
