// Ranges found by their rows, by classes of height.
#include "platform/sheet/anchored_index.h"

#include <algorithm>
#include <bit>

namespace platform::sheet {
namespace {

// Each entry is filed by the height of the box around all its ranges, then by that box's first
// row. near() scans every class that holds entries, starting above the area by as much as the
// class's tallest entry could span, and then checks the real overlap. An entry needs at least one
// range, since the box grows from the first.
RangeRef bound_of(const std::vector<RangeRef>& ranges) {
  RangeRef b = ranges.front();
  for (const auto& r : ranges) {
    b.first = {std::min(b.first.row, r.first.row), std::min(b.first.column, r.first.column)};
    b.last = {std::max(b.last.row, r.last.row), std::max(b.last.column, r.last.column)};
  }
  return b;
}

// Class k holds the heights 2^k to 2^(k+1) - 1.
size_t height_class(int rows) { return static_cast<size_t>(std::bit_width(static_cast<unsigned>(std::max(rows, 1)))) - 1; }

}  // namespace

void AnchoredIndex::add(std::vector<RangeRef> ranges, xmlNode* node) {
  const RangeRef bound = bound_of(ranges);
  m_by_height[height_class(bound.rows())].emplace(bound.first.row, Anchored{std::move(ranges), node, bound});
  ++m_count;
}

std::vector<AnchoredIndex::Handle> AnchoredIndex::near(const RangeRef& area) {
  std::vector<Handle> found;
  for (size_t k = 0; k < kClasses; ++k) {
    List& list = m_by_height[k];
    if (list.empty()) continue;
    const int tallest = (2 << k) - 1;
    // In class 1, of heights 2 and 3, a search from row 10 starts at row 8: an entry of rows 8 to
    // 10 still meets it.
    for (auto it = list.lower_bound(area.first.row - tallest + 1); it != list.end() && it->first <= area.last.row; ++it)
      if (it->second.bound.overlaps(area)) found.push_back({k, it});
  }
  return found;
}

Anchored AnchoredIndex::take(Handle handle) {
  Anchored a = std::move(handle.second->second);
  // Erasing from a multimap leaves its other iterators valid, so the remaining handles of one
  // near() can still be taken.
  m_by_height[handle.first].erase(handle.second);
  --m_count;
  return a;
}

std::vector<Anchored> AnchoredIndex::take_all() {
  std::vector<Anchored> all;
  all.reserve(m_count);
  for (auto& list : m_by_height) {
    for (auto& [row, a] : list) all.push_back(std::move(a));
    list.clear();
  }
  m_count = 0;
  return all;
}

}  // namespace platform::sheet
