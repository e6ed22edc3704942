/*
 * Checks three ways of rounding. DblStrDbl and FltStrDbl round to a number of decimals and judge
 * ties on the decimal digits, not on the binary value; Round yields whole units after adding an
 * offset away from zero.
 */
#include "common/util/number/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct TieCase {
  double value;
  uint32_t decimals;
  double rounded;
};

// Exact decimal ties go away from zero, also where the binary value lies
// just below the tie (2.675, 1.005, 0.285, 1.115 and 8.345 all do).
const TieCase kTies[] = {
    {2.5, 0, 3},        {-2.5, 0, -3},    {0.5, 0, 1},
    {-0.5, 0, -1},      {1.5, 0, 2},      {2.675, 2, 2.68},
    {-2.675, 2, -2.68}, {1.005, 2, 1.01}, {0.285, 2, 0.29},
    {1.115, 2, 1.12},   {8.345, 2, 8.35}, {0.125, 2, 0.13},
    {-0.125, 2, -0.13}, {1.45, 1, 1.5},   {0.0005, 3, 0.001},
    {999.5, 0, 1000},   {9.995, 2, 10},   {123456789.125, 2, 123456789.13},
};

const TieCase kOthers[] = {
    {2.345678, 2, 2.35}, {1.0049999, 2, 1.0}, {2.674999, 2, 2.67}, {-0.0049, 2, 0},
    {1e300, 2, 1e300},   {12.5, 5, 12.5},     {0.1 + 0.2, 2, 0.3}, {5e-324, 400, 5e-324},
};

TEST(DblStrDbl, TiesRoundHalfAwayFromZeroOnTheDecimalValue) {
  for (const auto& c : kTies) EXPECT_EQ(DblStrDbl(c.value, c.decimals), c.rounded) << c.value;
  for (const auto& c : kOthers) EXPECT_EQ(DblStrDbl(c.value, c.decimals), c.rounded) << c.value;
  // -0.0 compares equal to 0, so the table cannot show the sign; a result rounded to zero must be
  // positive.
  EXPECT_FALSE(std::signbit(DblStrDbl(-0.0049, 2)));
  EXPECT_TRUE(std::isnan(DblStrDbl(std::numeric_limits<double>::quiet_NaN(), 2)));
}

TEST(FltStrDbl, RoundsAtTheFloatsOwnDecimalDigits) {
  // 2.675f widened to double is about 2.67499995, which would round to 2.67. Working from the
  // float's own digits gives 2.68.
  const struct {
    float value;
    uint32_t decimals;
    double rounded;
  } cases[] = {
      {12.34f, 1, 12.3}, {2.675f, 2, 2.68}, {1.005f, 2, 1.01}, {0.15f, 1, 0.2},
      {-2.5f, 0, -3},    {6.62f, 2, 6.62},  {12.0f, 1, 12.0},  {30.15f, 2, 30.15},
  };
  for (const auto& c : cases) EXPECT_EQ(FltStrDbl(c.value, c.decimals), c.rounded) << c.value;
}

TEST(Round, WholeUnitsAfterCuttingToThreeDecimals) {
  // The results fit rounding to three decimals before the offset is added: 2.0005 becomes 2.001,
  // and 3.0009 gives 3; 2.0004 becomes 2.000, and 2.9999 gives 2.
  const struct {
    double value, offset, result;
  } cases[] = {
      {2.5, 0.5, 3},        {-2.5, 0.5, -3},     {2.9, 0, 2},       {-2.9, 0, -2},
      {2.0004, 0.9999, 2},  {2.0005, 0.9999, 3}, {0.4999, 0.5, 1},  {1.0005, 0, 1},
      {-0.0004, 0.9999, 0}, {2.4995, 0.5, 3},    {46000, 0, 46000}, {8884.833, 0, 8884},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Round(c.value, c.offset), c.result) << c.value << " " << c.offset;
}

}  // namespace
