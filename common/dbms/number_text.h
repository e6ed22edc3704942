// Number text as the layers read it: thousands separators dropped, then the
// C library's conversion (leading blanks, sign, digits, point, exponent);
// text without a number gives 0.
#pragma once

namespace dbms {

double read_number(const char* text);

// read_number truncated toward zero and held to 0 .. 4294967295: counts
// and dates are never negative.
unsigned long read_count(const char* text);

}  // namespace dbms
