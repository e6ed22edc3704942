// Splitting a yyyymmdd number and widening a two-digit year.
#include "common/util/date/date_split.h"

namespace {

// The two-digit-year window: 00-39 belong to this century, 40-99 to the last.
constexpr uint32_t kWindowEnd = 400000;

}  // namespace

YORB_EXPORT void SepaDate(HWND owner, const char* caption, DateRecord* rec) {
  rec->Year = static_cast<uint16_t>(rec->Date / 10000);
  rec->Month = static_cast<uint16_t>(rec->Date % 10000 / 100);
  rec->Day = static_cast<uint16_t>(rec->Date % 100);
}

YORB_EXPORT void ChrToChr(HWND owner, const char* caption, DateRecord* rec) {
  rec->Date += rec->Date < kWindowEnd ? 20000000 : 19000000;
  SepaDate(owner, caption, rec);
}
