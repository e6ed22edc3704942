// Allocation of the work area: zero-filled, so that what no module writes
// (the caller's hand-back data, the access-log texts, the base information
// until it is loaded) reads as zero and empty.
#include "shared/work_area.h"

#include <cstdlib>

PCC* allocate_work_area() { return static_cast<PCC*>(std::calloc(1, sizeof(PCC))); }

void free_work_area(PCC* pcc) { std::free(pcc); }
