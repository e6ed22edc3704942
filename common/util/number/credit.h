// Instalment-credit figures. Rates are percentages (12.0 is 12 %); terms and
// counts are numbers of months or payments; all in single precision.
#pragma once
#include "shared/export.h"

// The add-on rate over the whole term, in percent with four decimals, that
// an annual rate (taken to one decimal) amounts to when a principal is paid
// back in level monthly payments. 0 for a term below one month, a rate of 0,
// a value that is not a finite number, and rates or terms too large to
// mean anything (a monthly payment of hundreds of times the principal, a
// schedule beyond what the search may walk) or whose result overflows.
YORB_EXPORT float YearRateToAddonRate(float annual_rate, float term);
// The fee on `principal` in whole units: the principal times the add-on
// rate rounded to two decimals, cut toward zero; 0 when that overflows.
YORB_EXPORT float CreditFee(float annual_rate, float term, float principal);
// The monthly amount, a multiple of 100 cut toward zero, when `amount` less
// `part_count` payments of `part_amount` is spread over `count` payments.
// 0 when there are no payments to spread it over.
YORB_EXPORT float CreditMonthPay(float amount, float count, float part_amount, float part_count);
