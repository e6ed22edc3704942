// Column numbers as column letters, for the job's addresses.
#pragma once
#include <string>

#include "shared/export.h"

namespace yorb::tabulo {

// "A" .. "ZZ" for 1 .. 702; empty outside.
std::string column_chars(int n);

}  // namespace yorb::tabulo

// The letters of column n (1 to 702) in a buffer of the module that the
// next call overwrites (not re-entrant). Outside 1 to 702 the buffer holds
// the empty text and a message box (captioned "Tabulo32") says why.
YORB_EXPORT const char* ColumnCharN(int n);
