// Notes and coins of an amount.
#include "common/util/number/money.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDenominations[9] = {10000, 5000, 1000, 500, 100, 50, 10, 5, 1};
constexpr double kMostPieces = 65535;

}  // namespace

YORB_EXPORT void Money(MoneyRecord* rec) {
  for (int i = 0; i < 9; ++i) {
    rec->Pieces[i] = 0;
    if (!(rec->Amount >= kDenominations[i])) continue;
    // A count that does not fit its 16 bits stays in Amount rather than
    // wrapping into a wrong breakdown.
    double pieces = std::min(std::floor(rec->Amount / kDenominations[i]), kMostPieces);
    // The quotient may round up onto a whole number the amount falls short of.
    if (pieces * kDenominations[i] > rec->Amount) pieces -= 1;
    rec->Pieces[i] = static_cast<uint16_t>(pieces);
    rec->Amount -= pieces * kDenominations[i];
  }
}
