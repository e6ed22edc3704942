// What applies to ranges of cells (conditional formats, data validations,
// hyperlinks), found by the rows it covers. Entries are kept in classes
// of height (1 row, 2 to 3, 4 to 7, ...), each by first row, so that a
// search scans in each class only the rows its tallest entry could reach
// from: one tall rule does not make every search pass over the thousands
// of short ones page copies add.
#pragma once
#include <libxml/tree.h>

#include <array>
#include <map>
#include <utility>
#include <vector>

#include "platform/sheet/cell_ref.h"

namespace platform::sheet {

struct Anchored {
  std::vector<RangeRef> ranges;
  xmlNode* node;
  RangeRef bound;  // of all its ranges
};

class AnchoredIndex {
 public:
  using List = std::multimap<int, Anchored>;
  using Handle = std::pair<size_t, List::iterator>;

  void add(std::vector<RangeRef> ranges, xmlNode* node);
  // Those whose bound meets `area`.
  std::vector<Handle> near(const RangeRef& area);
  // Taken out of the index.
  Anchored take(Handle handle);
  std::vector<Anchored> take_all();
  bool empty() const { return m_count == 0; }
  template <class F>
  void for_each(F f) {
    for (auto& list : m_by_height)
      for (auto& [row, a] : list) f(a);
  }

 private:
  static constexpr size_t kClasses = 21;  // up to 2^21 - 1 rows, beyond the sheet's
  std::array<List, kClasses> m_by_height;
  size_t m_count = 0;
};

}  // namespace platform::sheet
