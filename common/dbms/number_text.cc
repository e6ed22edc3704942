// Reading number text for counts, dates and alias numbers.
#include "common/dbms/number_text.h"

#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <string>

namespace dbms {

double read_number(const char* text) {
  if (!text) return 0;
  std::string digits;
  for (const char* p = text; *p && digits.size() < 16383; ++p)
    if (*p != ',') digits += *p;
  // The C locale's decimal point, whatever locale the process has set.
  static locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
  return strtod_l(digits.c_str(), nullptr, c_locale);
}

unsigned long read_count(const char* text) {
  double v = std::trunc(read_number(text));
  if (!(v > 0)) return 0;
  if (v > 4294967295.0) return 4294967295UL;
  return static_cast<unsigned long>(v);
}

}  // namespace dbms
