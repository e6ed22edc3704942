// The base-information record (table 1, key 1): loading it into the work
// area's BaseInf, taking and giving back document numbers under the
// record lock, and the image of a new installation. All go through
// connection 1 and its record area.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/win/types.h"
#include "shared/work_area.h"

namespace setup {

// Counter kinds: 1 f01010, 2 f01011, 4 f01012.
uint8_t* document_counter(F010Record& record, uint8_t kind);

// The largest number a counter can hold: it is one byte in the image.
inline constexpr uint32_t kMaxDocumentNumber = 255;

// Loads BaseInf (IDs and passwords without trailing blanks); opens
// connection 1 for the call when it is closed and ends it again. False
// when the connection cannot be opened or there is no record.
bool base_inf_get(PCC& pcc, HWND owner);

// The next number of the counter `kind`, stored before it is returned;
// 0 when no number was taken: no such kind, no record (with a message),
// the record held by another work area or busy, a counter at its last
// number or one whose stored value the image cannot hold (with a
// message), or a failed write.
uint32_t base_dno_update(PCC& pcc, HWND owner, uint8_t kind);

// Gives `number` back when it is still the counter's last one (the counter
// steps back to number - 1). True when the record was read and, where the
// number was the last one, written back; false when nothing could be
// checked or the write failed.
bool base_dno_check(PCC& pcc, HWND owner, uint8_t kind, uint32_t number);

// The f010 image of a new installation in RecordArea1; the two accounts of
// the setting SeedAccounts go into user slots 1 and 2.
void f010_set(PCC& pcc);

}  // namespace setup
