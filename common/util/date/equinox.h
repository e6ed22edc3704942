// The equinox days of the Japanese calendar, by the astronomical formula
// that reproduces every day the observatory has announced since 1948.
#pragma once
#include <cstdint>

namespace yorb::date {

// Day of March of the vernal equinox in `year` (meaningful from 1900 on).
uint32_t vernal_equinox_day(uint32_t year);
// Day of September of the autumnal equinox in `year` (from 1900 on).
uint32_t autumnal_equinox_day(uint32_t year);

}  // namespace yorb::date
