// The positions a transaction has written, each once, handed out in
// ascending order. Inserts mostly come one past the last, so the set keeps
// runs of consecutive positions: a long run of inserts costs one run, not
// a growing list. The rare position out of order is sorted in when the set
// is read.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

namespace btrieve {

class PositionSet {
 public:
  void insert(int64_t pos) {
    if (!m_runs.empty()) {
      Run& last = m_runs.back();
      if (pos >= last.first && pos <= last.last) return;
      if (pos - 1 == last.last) {
        last.last = pos;
        return;
      }
      if (pos < last.first) m_sorted = false;
    }
    m_runs.push_back({pos, pos});
  }
  bool empty() const { return m_runs.empty(); }
  void clear() {
    m_runs.clear();
    m_list.clear();
    m_sorted = true;
  }
  // Ascending, without repeats.
  const std::vector<int64_t>& ascending() {
    if (!m_sorted) {
      std::sort(m_runs.begin(), m_runs.end(), [](const Run& a, const Run& b) { return a.first < b.first; });
      size_t out = 0;
      for (size_t i = 1; i < m_runs.size(); ++i) {
        if (m_runs[i].first - 1 <= m_runs[out].last) {
          m_runs[out].last = std::max(m_runs[out].last, m_runs[i].last);
        } else {
          m_runs[++out] = m_runs[i];
        }
      }
      m_runs.resize(m_runs.empty() ? 0 : out + 1);
      m_sorted = true;
    }
    m_list.clear();
    for (const Run& r : m_runs)
      for (int64_t p = r.first;; ++p) {
        m_list.push_back(p);
        if (p == r.last) break;
      }
    return m_list;
  }

 private:
  struct Run {
    int64_t first;
    int64_t last;
  };
  std::vector<Run> m_runs;
  std::vector<int64_t> m_list;
  bool m_sorted = true;
};

}  // namespace btrieve
