// Merging fetched rows into the compatible-search result list.
#include "product/search/compatible_list.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "product/search/fixed_text.h"

namespace search {
namespace {

// Appends fetched rows to a bounded result list and drops those it already holds. merge_row takes
// the collected side of the row, compares it with the rows in use, then either fills the next slot
// of the parallel Hit arrays or leaves the list untouched.
static_assert(sizeof(CompatibleList::HitKind) == kCompatibleListRows);

struct Collected {
  uint8_t kind;
  uint16_t code;
  const char (&number)[27];
};

// Gives the side opposite to the one searched; `number` refers into the row, so the row must
// outlive the result.
Collected collected_side(Pass pass, const F050Record& row) {
  if (pass == Pass::SideA) return {row.f05004, row.f05005, row.f05006};
  return {row.f05014, row.f05001, row.f05002};
}

}  // namespace

std::size_t rows_in_use(const CompatibleList& list) {
  // Caps a HitCount beyond the arrays, so loops over the list stay inside them.
  return std::min<std::size_t>(list.HitCount, kCompatibleListRows);
}

bool merge_row(CompatibleList& list, Pass pass, const F050Record& row) {
  const Collected hit = collected_side(pass, row);
  const std::size_t used = rows_in_use(list);
  for (std::size_t r = 0; r < used; ++r) {
    if (list.HitKind[r] == hit.kind && list.HitCode[r] == hit.code &&
        std::strncmp(list.HitNumber[r], hit.number, sizeof list.HitNumber[r]) == 0)
      return false;
  }
  // False means either a duplicate or a full list; the caller cannot tell which.
  if (used >= kCompatibleListRows) return false;

  const std::size_t r = used;
  list.HitKind[r] = hit.kind;
  list.HitCode[r] = hit.code;
  copy_field(list.HitNumber[r], hit.number);
  list.HitF05008[r] = row.f05008;
  copy_field(list.HitF05009[r], row.f05009);
  copy_field(list.HitF05010[r], row.f05010);
  copy_fields(list.HitF05011[r], row.f05011);
  copy_field(list.HitSideText[r], pass == Pass::SideA ? row.f05012 : row.f05013);
  // Raised last, once the slot is complete.
  list.HitCount = static_cast<uint16_t>(r + 1);
  return true;
}

}  // namespace search
