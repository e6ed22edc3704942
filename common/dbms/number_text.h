// Counts and dates read from number text (StrToDbl), truncated toward zero
// and held to 0 .. 4294967295: they are never negative.
#pragma once

namespace dbms {

unsigned long read_count(const char* text);

}  // namespace dbms
