// The Get.../Set... exports over SharedSession. Text getters return the
// member itself in the shared section (callers must not write beyond its
// width); text setters copy at most the member's width less its NUL.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"

YORB_EXPORT BYTE GetAlreadySw();
YORB_EXPORT void SetAlreadySw(BYTE value);
YORB_EXPORT BYTE GetManagerSw();
YORB_EXPORT void SetManagerSw(BYTE value);
YORB_EXPORT BYTE GetCorporationSw();
YORB_EXPORT void SetCorporationSw(BYTE value);
YORB_EXPORT BYTE GetEnvironmentSw();
YORB_EXPORT void SetEnvironmentSw(BYTE value);
YORB_EXPORT char* GetVuskHostName();
YORB_EXPORT void SetVuskHostName(const char* text);  // at most 254 characters kept
YORB_EXPORT char* GetLoginID();
YORB_EXPORT void SetLoginID(const char* text);  // at most 19 characters kept
YORB_EXPORT char* GetLoginPW();
YORB_EXPORT void SetLoginPW(const char* text);  // at most 21 characters kept
YORB_EXPORT BYTE GetT020Sw();
YORB_EXPORT void SetT020Sw(BYTE value);
// The same switch as T020.
YORB_EXPORT BYTE GetT040Sw();
YORB_EXPORT void SetT040Sw(BYTE value);
YORB_EXPORT BYTE GetT030Sw();
YORB_EXPORT void SetT030Sw(BYTE value);
YORB_EXPORT WORD GetMemberCode();
YORB_EXPORT void SetMemberCode(WORD value);
