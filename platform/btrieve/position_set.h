// The positions a transaction has written, each once, handed out in
// ascending order. Inserts mostly come in ascending order, so they are
// appended; the rare one out of order is sorted in when the set is read.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

namespace btrieve {

class PositionSet {
 public:
  void insert(int64_t pos) {
    if (!m_items.empty() && pos <= m_items.back()) {
      if (pos == m_items.back()) return;
      m_sorted = false;
    }
    m_items.push_back(pos);
  }
  bool empty() const { return m_items.empty(); }
  void clear() {
    m_items.clear();
    m_sorted = true;
  }
  // Ascending, without repeats.
  const std::vector<int64_t>& ascending() {
    if (!m_sorted) {
      std::sort(m_items.begin(), m_items.end());
      m_items.erase(std::unique(m_items.begin(), m_items.end()), m_items.end());
      m_sorted = true;
    }
    return m_items;
  }

 private:
  std::vector<int64_t> m_items;
  bool m_sorted = true;
};

}  // namespace btrieve
