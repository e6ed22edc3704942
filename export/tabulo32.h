// The exports of Tabulo32 besides ColumnCharN (export/run/column_chars.h).
#pragma once
#include <cstdint>

#include "platform/win/types.h"
#include "shared/export.h"
#include "shared/xls_job.h"

// Runs one spreadsheet job; every failure is told to the user in a message
// box owned by `owner` and captioned `caption`.
YORB_EXPORT void Tabulo32XlsCreate(HWND owner, const char* caption, XlsJob* job);

// The component entry points: the module has no creatable class.
YORB_EXPORT int32_t DllGetClassObject(const void* clsid, const void* iid, void** out);
YORB_EXPORT int32_t DllCanUnloadNow(void);
YORB_EXPORT int32_t DllRegisterServer(void);
