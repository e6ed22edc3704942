// Japanese eras: the era table and the conversions both ways.
#include "common/util/date/era.h"

#include <cstdint>

#include "common/util/date/date_split.h"

namespace {

struct Era {
  uint16_t code;
  uint32_t first_date;  // yyyymmdd
  uint16_t base_year;   // Gregorian year = era year + base
};

// In order of their first days; each era runs up to the day before the next.
const Era kEras[] = {
    {4, 18680909, 1867},  // 明治
    {3, 19120730, 1911},  // 大正
    {1, 19261225, 1925},  // 昭和
    {2, 19890108, 1988},  // 平成
    {6, 20190501, 2018},  // 令和
};

constexpr Era kNoEra{0, 0, 0};

const Era& era_of_date(uint32_t yyyymmdd) {
  const Era* found = &kNoEra;
  for (const auto& era : kEras) {
    if (yyyymmdd >= era.first_date) found = &era;
  }
  return *found;
}

const Era* era_of_code(uint16_t code) {
  for (const auto& era : kEras) {
    if (era.code == code) return &era;
  }
  return nullptr;
}

}  // namespace

YORB_EXPORT void ChrToJpn(HWND owner, const char* caption, DateRecord* rec) {
  const Era& era = era_of_date(rec->Date);
  SepaDate(owner, caption, rec);
  rec->EraDate = rec->Date - era.base_year * 10000u;
  rec->EraCode = era.code;
  rec->EraYear = static_cast<uint16_t>(rec->Year - era.base_year);
  rec->EraMonth = rec->Month;
  rec->EraDay = rec->Day;
}

YORB_EXPORT void JpnToChr(HWND owner, const char* caption, DateRecord* rec) {
  rec->EraYear = static_cast<uint16_t>(rec->EraDate / 10000);
  rec->EraMonth = static_cast<uint16_t>(rec->EraDate % 10000 / 100);
  rec->EraDay = static_cast<uint16_t>(rec->EraDate % 100);
  uint32_t base = 0;
  if (rec->EraDate != 0) {
    if (const Era* era = era_of_code(rec->EraCode)) {
      base = era->base_year;
    } else {
      rec->EraDate = 0;
    }
  }
  rec->Date = base * 10000 + rec->EraDate;
  rec->Year = static_cast<uint16_t>(rec->EraYear + base);
  rec->Month = rec->EraMonth;
  rec->Day = rec->EraDay;
}
