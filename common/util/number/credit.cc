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
// Months of schedule the search may walk in all. Rates and terms a sale can
// have need well under a million; beyond this the figures mean nothing
// (and a search over them could run for hours).
constexpr double kMostScheduleMonths = 1e9;

}  // namespace

YORB_EXPORT float YearRateToAddonRate(float annual_rate, float term) {
  if (!std::isfinite(annual_rate) || !std::isfinite(term)) return 0.0f;
  const double a = FltStrDbl(annual_rate, 1) / 100.0;
  const float n = term;
  const float twelfth = 1.0f / 12.0f;
  const double months = n >= 1.0f ? std::floor(n) : 0.0;
  // Start at the payment of simple interest, which is always too high.
  float payment = static_cast<float>((1.0 + a * n / 12.0) / n);
  if (!std::isfinite(payment)) return 0.0f;
  // Every round lowers the payment by at least the step, and a payment of 0
  // leaves the whole principal: the search ends within this many rounds.
  // A payment so large that the step no longer moves it (a rate of about
  // 300,000 % and more) would never end, and is refused like the rest.
  const double rounds = std::fabs(payment) / kPaymentStep + 2.0;
  if (static_cast<float>(payment - kPaymentStep) == payment || rounds * months > kMostScheduleMonths) return 0.0f;
  float interest_sum = 0.0f;
  for (double round = 0;; ++round) {
    if (round > rounds) return 0.0f;
    payment = static_cast<float>(payment - kPaymentStep);
    interest_sum = 0.0f;
    float balance = 1.0f;
    for (double m = 0; m < months; ++m) {
      const float interest = static_cast<float>(a * balance * twelfth);
      interest_sum += interest;
      balance -= payment - interest;
    }
    if (!std::isfinite(balance) || !std::isfinite(interest_sum)) return 0.0f;
    if (balance >= kBalanceLeft) break;
  }
  const double percent = Round(static_cast<double>(interest_sum) * 1000000.0, 0.5) / 10000.0;
  return std::isfinite(static_cast<float>(percent)) ? static_cast<float>(percent) : 0.0f;
}

YORB_EXPORT float CreditFee(float annual_rate, float term, float principal) {
  const float addon = YearRateToAddonRate(annual_rate, term);
  const float hundredths = static_cast<float>(Round(addon * 100.0, 0.5) / 100.0);
  // Taken through its decimal digits, 30.15 is 30.15 again and not the
  // float just below it, so that 500,000 at 30.15 % is 150,750.
  const double rate = FltStrDbl(hundredths, 2);
  const double fee_hundredths = Round(rate * 100.0 * principal, 0);
  const float fee = static_cast<float>(Round(fee_hundredths / 10000.0, 0));
  return std::isfinite(fee) ? fee : 0.0f;
}

YORB_EXPORT float CreditMonthPay(float amount, float count, float part_amount, float part_count) {
  const float rest = amount - part_amount * part_count;
  const float month = rest / count;
  if (!std::isfinite(month)) return 0.0f;
  return static_cast<float>(Round(Round(month, 0) / 100.0, 0) * 100.0);
}
