/*
 * Presets Amount in a MoneyRecord, runs Money and reads both results from the same record: nine
 * counts in Pieces, largest denomination first, and in Amount whatever the counts do not cover.
 * Fractions and negative amounts stay in Amount untouched by any count.
 */
#include "common/util/number/money.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace {

using Pieces = std::array<uint16_t, 9>;

Pieces pieces_of(const MoneyRecord& rec) {
  Pieces p;
  for (int i = 0; i < 9; ++i) p[i] = rec.Pieces[i];
  return p;
}

TEST(Money, BreaksAnAmountIntoNotesAndCoins) {
  const struct {
    double amount;
    Pieces pieces;
    double left;
  } cases[] = {
      {18765, {1, 1, 3, 1, 2, 1, 1, 1, 0}, 0},
      {18765.25, {1, 1, 3, 1, 2, 1, 1, 1, 0}, 0.25},
      {9, {0, 0, 0, 0, 0, 0, 0, 1, 4}, 0},
      {2000, {0, 0, 2, 0, 0, 0, 0, 0, 0}, 0},
      {0.5, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.5},
      {-100, {0, 0, 0, 0, 0, 0, 0, 0, 0}, -100},
      {99999, {9, 1, 4, 1, 4, 1, 4, 1, 4}, 0},
      // Beyond 65,535 pieces a count stops; the rest goes to the smaller
      // denominations and nothing is lost.
      {1e9, {65535, 65535, 16975, 0, 0, 0, 0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    MoneyRecord rec{};
    rec.Amount = c.amount;
    // Stale counts of 7 prove that Money sets all nine, zeros included.
    for (auto& p : rec.Pieces) p = 7;
    Money(&rec);
    EXPECT_EQ(pieces_of(rec), c.pieces) << c.amount;
    EXPECT_EQ(rec.Amount, c.left) << c.amount;
  }
}

TEST(Money, AmountTooLargeForTheCountsKeepsTheRest) {
  MoneyRecord rec{};
  rec.Amount = 1e15;
  Money(&rec);
  double counted = 0;
  const double denominations[9] = {10000, 5000, 1000, 500, 100, 50, 10, 5, 1};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(rec.Pieces[i], 65535);
    counted += rec.Pieces[i] * denominations[i];
  }
  // The denominations add up to 16,666, so full counts cover 65,535 × 16,666 = 1,092,206,310.
  // Every whole number up to 1e15 is exact in a double, so the sum can be compared for equality.
  EXPECT_EQ(counted + rec.Amount, 1e15);
}

TEST(Money, NoNumberBreaksIntoNothing) {
  MoneyRecord rec{};
  rec.Amount = std::numeric_limits<double>::quiet_NaN();
  Money(&rec);
  EXPECT_EQ(pieces_of(rec), Pieces{});
  EXPECT_TRUE(std::isnan(rec.Amount));
}

}  // namespace
