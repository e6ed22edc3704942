// R77140's exports of the compatible part-number search and of the bridge
// to the external parts-data system, for programs outside the library.
#pragma once
#include <cstdint>

#include "platform/win/types.h"
#include "shared/export.h"
#include "shared/tovx_record.h"
#include "shared/work_area.h"

// Searches f050 for the part number in lpPCC's compatible list (connection
// 1 open) and appends what it finds. 0 done; 1 a transaction could not
// begin; 2 a statement of the search failed (the list keeps what was
// found before).
YORB_EXPORT uint8_t CompatibleSearch(PCC* lpPCC);

// Answers the request in the exchange file at Path and rewrites the file.
// 0 answered; 1 the request cannot be read (missing, shorter than a record,
// a number its field cannot hold); 2 the answer cannot be written; 3 the
// database could not answer; 4 the database cannot be reached. On every
// result but 0 the file is left as it was.
YORB_EXPORT uint8_t TovxCompatible1(const char* Path);

// The exchange file at Path into Record. 0 done; 1 the file cannot be
// opened; 2 it is shorter than a record or holds a number its field cannot
// take; 3 closing failed. Record is changed only on 0.
YORB_EXPORT uint8_t ComRecToComMem(HWND owner, const char* Path, TovxRecord* Record);

// Record into the exchange file at Path, replacing the file at once when
// the whole record is written. 0 done; 1 the file cannot be created; 2 a
// short write; 3 closing failed; 4 a value does not fit its field (nothing
// written). On every result but 0 an existing file is left as it was.
YORB_EXPORT uint8_t ComMemToComRec(HWND owner, const char* Path, const TovxRecord* Record);

// Clears the key and request fields of lpPCC's staging record M080.
YORB_EXPORT void M080_Clear(PCC* lpPCC);
