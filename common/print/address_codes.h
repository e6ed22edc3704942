// One postcard or long-envelope address printed by the printer's own
// control codes (YORB32 exports): a prompt to insert the stationery, then
// the postal-code digits, the address lines and the name with its
// honorific through the pass-through calls, within one page of the
// caller's printer DC. The slots follow the configured printer type.
#pragma once
#include <cstdint>

#include "platform/win/types.h"
#include "shared/export.h"
#include "shared/print_context.h"

#pragma pack(push, 1)
struct HagakiAddress {
  char PostalCode[9];  // "123-4567"
  char Address1[21];
  char Address2[21];
  char Name[55];
  uint8_t Feed;      // advance before the first line, in the printer's unit
  uint8_t Margin;    // left margin in blanks, 0 to 132
  uint8_t NameMode;  // 1 fourth character mode; 2 (postcards) the same, name cut after 22 bytes; else the third
};
#pragma pack(pop)
static_assert(sizeof(HagakiAddress) == 109);

YORB_EXPORT void Hagaki(HWND owner, const char* caption, HDC dc, const HagakiAddress* address, PrintContext* context);
YORB_EXPORT void Letter_L4(HWND owner, const char* caption, HDC dc, const HagakiAddress* address,
                           PrintContext* context);
YORB_EXPORT void Letter_L3(HWND owner, const char* caption, HDC dc, const HagakiAddress* address,
                           PrintContext* context);
