// Small modal dialogs that read form-control fields: a password, a login
// (id and password) and a client id. The caller's buffers hold at least
// 21 bytes; the dialogs have no explicit owner.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"

// 1 when the typed password (trailing blanks cut) equals `password`;
// otherwise the typed text goes into `password` and the answer is 0.
// Home gives up: 0, whatever the expected password is.
YORB_EXPORT int PassWord(const char* caption, char* password, DWORD unused);
// 1 when both typed values equal the buffers; otherwise both typed values
// go into the buffers and the answer is 0. 16 from "Cancel" while no field
// waits.
YORB_EXPORT int Login(const char* caption, char* id, char* password, DWORD unused);
// The id typed over the preset in `id`: 1 with it in `id`, 0 when
// cancelled (`id` keeps its preset), 16 from "閉じる" or "設定" while no
// field waits.
YORB_EXPORT int IdIn(const char* caption, const char* label, char* id, DWORD unused);

namespace yorb32 {
// Template ids of the three dialogs.
inline constexpr int kPassWordTemplate = 129, kLoginTemplate = 139, kIdInTemplate = 145;
}  // namespace yorb32
