// Instalment credit: add-on rate, fee and monthly amount.
#include "common/util/number/credit.h"

#include <cmath>

#include "common/util/number/rounding.h"

namespace {

// The payment search steps down by this much a round and stops at the
// first payment that leaves a balance of at least this much: its result
// lies just above the exact interest, as the rate tables printed from it do.
constexpr double kPaymentStep = 0.00001;
constexpr double kBalanceLeft = 0.00001;

}  // namespace

YORB_EXPORT float YearRateToAddonRate(float annual_rate, float term) {
  if (!std::isfinite(annual_rate) || !std::isfinite(term)) return 0.0f;
  const double a = FltStrDbl(annual_rate, 1) / 100.0;
  const float n = term;
  const float twelfth = 1.0f / 12.0f;
  const double months = n >= 1.0f ? std::floor(n) : 0.0;
  // Start at the payment of simple interest, which is always too high.
  float payment = static_cast<float>((1.0 + a * n / 12.0) / n);
  float interest_sum = 0.0f;
  for (;;) {
    payment = static_cast<float>(payment - kPaymentStep);
    interest_sum = 0.0f;
    float balance = 1.0f;
    for (double m = 0; m < months; ++m) {
      const float interest = static_cast<float>(a * balance * twelfth);
      interest_sum += interest;
      balance -= payment - interest;
    }
    if (balance >= kBalanceLeft) break;
  }
  return static_cast<float>(Round(static_cast<double>(interest_sum) * 1000000.0, 0.5) / 10000.0);
}

YORB_EXPORT float CreditFee(float annual_rate, float term, float principal) {
  const float addon = YearRateToAddonRate(annual_rate, term);
  const float hundredths = static_cast<float>(Round(addon * 100.0, 0.5) / 100.0);
  // Taken through its decimal digits, 30.15 is 30.15 again and not the
  // float just below it, so that 500,000 at 30.15 % is 150,750.
  const double rate = FltStrDbl(hundredths, 2);
  const double fee_hundredths = Round(rate * 100.0 * principal, 0);
  return static_cast<float>(Round(fee_hundredths / 10000.0, 0));
}

YORB_EXPORT float CreditMonthPay(float amount, float count, float part_amount, float part_count) {
  const float rest = amount - part_amount * part_count;
  const float month = rest / count;
  if (!std::isfinite(month)) return 0.0f;
  return static_cast<float>(Round(Round(month, 0) / 100.0, 0) * 100.0);
}
