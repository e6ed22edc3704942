#include "common/util/number/credit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The amortising schedule of 1 at a / 12 a month: the search stops just
// below the exact level payment, so its interest lies just above the exact
// one (12 % over 12 months: 6.6185 exactly, 6.6189 found).
TEST(YearRateToAddonRate, InterestOverTheTermInPercent) {
  const struct {
    float rate, term, addon;
  } cases[] = {
      {12, 12, 6.6189f}, {18, 36, 30.1528f}, {15, 24, 16.3714f},    {9.9f, 10, 4.5935f},
      {6, 60, 16.0029f}, {12, 1, 1.0f},      {12.04f, 12, 6.6189f},
  };
  for (const auto& c : cases)
    EXPECT_EQ(YearRateToAddonRate(c.rate, c.term), c.addon) << c.rate << "/" << c.term;
}

TEST(YearRateToAddonRate, NoRateOrNoWholeMonthGivesZero) {
  EXPECT_EQ(YearRateToAddonRate(0, 12), 0.0f);
  EXPECT_EQ(YearRateToAddonRate(12, 0.5f), 0.0f);
  EXPECT_EQ(YearRateToAddonRate(12, 0), 0.0f);
  EXPECT_EQ(YearRateToAddonRate(12, -3), 0.0f);
  EXPECT_EQ(YearRateToAddonRate(std::numeric_limits<float>::quiet_NaN(), 12), 0.0f);
  EXPECT_EQ(YearRateToAddonRate(12, std::numeric_limits<float>::infinity()), 0.0f);
}

// Rates and terms too large to mean anything end at once with 0, never in
// an endless search, inf or an absurd figure.
TEST(YearRateToAddonRate, HugeRatesAndTermsAreRefused) {
  const float big = std::numeric_limits<float>::max();
  const struct {
    float rate, term;
  } refused[] = {
      {320000, 12}, {1e6f, 12}, {1e30f, 12}, {big, 12}, {-big, 12}, {12, 1e12f}, {12, big}, {1e6f, 1e9f},
  };
  for (const auto& c : refused) EXPECT_EQ(YearRateToAddonRate(c.rate, c.term), 0.0f) << c.rate << "/" << c.term;
  EXPECT_EQ(CreditFee(320000, 12, 100000), 0.0f);
  EXPECT_EQ(CreditFee(1000, 12, big), 0.0f) << "a fee that overflows";
  // Large but meaningful figures still come out.
  float high = YearRateToAddonRate(1000, 12);
  EXPECT_TRUE(std::isfinite(high));
  EXPECT_GT(high, 900.0f);
  EXPECT_GT(YearRateToAddonRate(12, 1200), 1000.0f);
}

// Fees worked by hand: principal x add-on rate (to two decimals), cut.
TEST(CreditFee, PrincipalTimesTheRoundedAddonRate) {
  const struct {
    float rate, term, principal, fee;
  } cases[] = {
      {12, 12, 100000, 6620},    // 6.6189 -> 6.62 %
      {18, 36, 500000, 150750},  // 30.1528 -> 30.15 %, not 150,749
      {15, 24, 123456, 20209},   // 16.37 %: 20,209.75 cut
      {9.9f, 10, 80000, 3672},   // 4.5935 -> 4.59 %
      {6, 60, 1000000, 160000},  // 16.0029 -> 16.00 %
      {0, 12, 100000, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CreditFee(c.rate, c.term, c.principal), c.fee) << c.rate << "/" << c.term;
}

TEST(CreditMonthPay, MonthlyAmountInHundredsCutTowardZero) {
  const struct {
    float amount, count, part_amount, part_count, month;
  } cases[] = {
      {500000, 10, 20000, 2, 46000}, {106618, 12, 0, 0, 8800},
      {100000, 3, 0, 0, 33300},      {99, 1, 0, 0, 0},
      {-1234, 1, 0, 0, -1200},       {1000, 7, 50, 3, 100},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CreditMonthPay(c.amount, c.count, c.part_amount, c.part_count), c.month) << c.amount;
  }
}

TEST(CreditMonthPay, NoPaymentsGiveZero) {
  EXPECT_EQ(CreditMonthPay(100000, 0, 0, 0), 0.0f);
  EXPECT_EQ(CreditMonthPay(0, 0, 0, 0), 0.0f);
}

}  // namespace
