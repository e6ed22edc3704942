// Reading counts from number text.
#include "common/dbms/number_text.h"

#include <cmath>

#include "common/util/number/number_text.h"

namespace dbms {

unsigned long read_count(const char* text) {
  double v = std::trunc(StrToDbl(text ? text : ""));
  if (!(v > 0)) return 0;
  if (v > 4294967295.0) return 4294967295UL;
  return static_cast<unsigned long>(v);
}

}  // namespace dbms
