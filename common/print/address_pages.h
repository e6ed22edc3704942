// One postcard or envelope page drawn from a layout (YORB32 exports): two
// address lines, the name with "様" and the seven postal-code digits, each
// fitted into its box by ScaleingPrint.
#pragma once
#include <cstdint>

#include "common/util/runtime/bounded_copy.h"
#include "platform/win/types.h"
#include "shared/export.h"

// Where the ten texts go, column by column: 0 address line 1, 1 address
// line 2, 2 the name with its honorific, 3 to 9 the postal-code digits.
inline constexpr int kAddressEntries = 10;

#pragma pack(push, 1)
struct AddressPlacements {
  int32_t Escapement[kAddressEntries];   // tenths of a degree
  int16_t Orientation[kAddressEntries];  // tenths of a degree
  int32_t X[kAddressEntries];            // logical units of the page
  int32_t Y[kAddressEntries];
  uint16_t Height[kAddressEntries];  // starting font height, the box across the text
  uint16_t Length[kAddressEntries];  // the box along the text
  uint8_t Alignment[kAddressEntries];
};

struct PostCardLayout {
  char PostalCode[9];  // "123-4567"
  char Address1[21];
  char Address2[21];
  char Name[55];
  AddressPlacements Place;
};

struct EnvelopeLayout {
  char PostalCode[9];
  char Address1[51];
  char Address2[51];
  char Name[107];
  AddressPlacements Place;
};
#pragma pack(pop)
static_assert(sizeof(AddressPlacements) == 190);
static_assert(sizeof(PostCardLayout) == 296);
static_assert(sizeof(EnvelopeLayout) == 408);

// PostCard draws in tenths of a millimetre (y up), the envelopes in device
// pixels (y down). Each starts and ends a page of `dc`.
YORB_EXPORT void PostCard(HWND owner, const char* caption, HDC dc, const PostCardLayout* layout, const char* face);
YORB_EXPORT void Envelope_L3(HWND owner, const char* caption, HDC dc, const EnvelopeLayout* layout, const char* face);
YORB_EXPORT void Envelope_L4(HWND owner, const char* caption, HDC dc, const EnvelopeLayout* layout, const char* face);

namespace yorb::print {

// One entry of a layout, as a caller fills it.
struct Placement {
  int escapement, orientation, x, y, height, length, alignment;
};
void set_placement(AddressPlacements& columns, int entry, const Placement& p);

// The texts of a layout, each cut to its field on a character boundary.
template <typename Layout>
void set_address_texts(Layout& l, const char* postal_code, const char* address1, const char* address2,
                       const char* name) {
  yorb::runtime::copy_bounded(postal_code, l.PostalCode, sizeof l.PostalCode);
  yorb::runtime::copy_bounded(address1, l.Address1, sizeof l.Address1);
  yorb::runtime::copy_bounded(address2, l.Address2, sizeof l.Address2);
  yorb::runtime::copy_bounded(name, l.Name, sizeof l.Name);
}

}  // namespace yorb::print
