// The result list of the compatible part-number search: one fetched row of
// the compatible table merged into the list's column arrays.
#pragma once
#include <cstddef>

#include "shared/record_area.h"

namespace search {

inline constexpr std::size_t kCompatibleListRows = 500;

// Which side of the row was searched: pass 1 searches side A (f05014,
// f05001, f05002) and collects side B; pass 2 the other way round.
enum class Pass { SideA = 1, SideB = 2 };

// The rows of the list in use: HitCount, but never more than the list
// holds, whatever the caller left in it.
std::size_t rows_in_use(const CompatibleList& list);

// Merges the collected side of `row` into the list: dropped when a row of
// the list has the same kind, code and number (byte for byte), else
// appended with the row's values. A full list takes nothing more. Returns
// true when the row was appended.
bool merge_row(CompatibleList& list, Pass pass, const F050Record& row);

// Whether another result would find no room.
inline bool list_full(const CompatibleList& list) { return rows_in_use(list) >= kCompatibleListRows; }

}  // namespace search
