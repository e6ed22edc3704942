// Splitting and widening of the Date group's yyyymmdd number. Owner and
// caption are not used.
#pragma once
#include "platform/win/types.h"
#include "shared/date_record.h"
#include "shared/export.h"

// Date -> Year, Month, Day.
YORB_EXPORT void SepaDate(HWND owner, const char* caption, DateRecord* rec);
// A six-digit Date yymmdd -> yyyymmdd (years 00-39 are 2000-2039, 40-99 are
// 1940-1999), then as SepaDate.
YORB_EXPORT void ChrToChr(HWND owner, const char* caption, DateRecord* rec);
