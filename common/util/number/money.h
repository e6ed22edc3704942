// Breaking an amount of yen into notes and coins.
#pragma once
#include <cstddef>
#include <cstdint>

#include "shared/export.h"

#pragma pack(push, 1)
struct MoneyRecord {
  double Amount;       // in: the amount; out: what is left
  uint16_t Pieces[9];  // 10000, 5000, 1000, 500, 100, 50, 10, 5, 1
};
#pragma pack(pop)
static_assert(sizeof(MoneyRecord) == 26);
static_assert(offsetof(MoneyRecord, Pieces) == 8);

// Counts the largest denominations first (there is no 2000 note) and leaves
// in Amount what they do not cover: the fraction below 1, a negative amount
// whole, and what exceeds 65,535 pieces of a denomination.
YORB_EXPORT void Money(MoneyRecord* rec);
