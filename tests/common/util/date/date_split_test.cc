/*
 * Checks how a packed date in Date is split into Year, Month and Day, and how a date with a
 * two-digit year is first widened to four digits.
 */
#include "common/util/date/date_split.h"

#include <gtest/gtest.h>

#include "tests/common/util/date/record_helpers.h"

namespace {

using datetest::record_filled_with;

// InDate stays 0 because the split fills the Date group and leaves the In group alone.
TEST(SepaDate, SplitsTheDateGroup) {
  DateRecord rec = record_filled_with(0);
  rec.Date = 20240229;
  SepaDate(0, nullptr, &rec);
  EXPECT_EQ(rec.Year, 2024);
  EXPECT_EQ(rec.Month, 2);
  EXPECT_EQ(rec.Day, 29);
  EXPECT_EQ(rec.InDate, 0u);
}

// Years 00 to 39 become 20xx and 40 to 99 become 19xx: 391231 gives 20391231, but 400101 gives
// 19400101. Leading zeros vanish in a number, so 101 is 1 January of year 00.
TEST(ChrToChr, TwoDigitYearWindow) {
  const std::pair<uint32_t, uint32_t> cases[] = {{391231, 20391231},
                                                 {400101, 19400101},
                                                 {101, 20000101},
                                                 {991231, 19991231},
                                                 {240229, 20240229}};
  for (const auto& [in, out] : cases) {
    DateRecord rec = record_filled_with(0);
    rec.Date = in;
    ChrToChr(0, nullptr, &rec);
    EXPECT_EQ(rec.Date, out) << in;
    EXPECT_EQ(rec.Year, out / 10000) << in;
    EXPECT_EQ(rec.Month, out / 100 % 100) << in;
    EXPECT_EQ(rec.Day, out % 100) << in;
  }
}

}  // namespace
