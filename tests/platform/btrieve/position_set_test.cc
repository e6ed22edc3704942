// The positions a transaction wrote: each once, ascending, whatever order
// and repeats they came in (a group commit journals exactly these rows).
#include "platform/btrieve/position_set.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Feeds sequences of written positions into a btrieve::PositionSet and compares what it hands back
// with the sorted list without repeats. Each row of the table gets a set of its own: insert in the
// given order, read twice, insert one more position, read again, then clear. The row's name is
// printed with a failure.
struct Case {
  const char* name;
  std::vector<int64_t> written;
  std::vector<int64_t> expected;
};

TEST(PositionSet, HandsOutEachWrittenPositionOnceAscending) {
  const Case cases[] = {
      {"nothing", {}, {}},
      {"one", {7}, {7}},
      {"a run of inserts", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
      {"the same row again", {4, 4, 4}, {4}},
      {"inside the last run", {1, 2, 3, 2, 1, 3}, {1, 2, 3}},
      {"inside the last run, nothing else", {1, 2, 3, 2}, {1, 2, 3}},
      {"runs with gaps", {1, 2, 5, 6, 9}, {1, 2, 5, 6, 9}},
      {"an update behind the inserts", {10, 11, 12, 3, 13}, {3, 10, 11, 12, 13}},
      {"runs that meet once sorted", {5, 6, 1, 2, 3, 4, 7}, {1, 2, 3, 4, 5, 6, 7}},
      {"runs that overlap once sorted", {4, 5, 6, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6}},
      {"a run inside an earlier one", {1, 2, 3, 4, 5, 0, 2, 3}, {0, 1, 2, 3, 4, 5}},
      {"descending", {9, 8, 7, 3}, {3, 7, 8, 9}},
      {"a repeat of an earlier run", {1, 2, 3, 8, 9, 2, 10}, {1, 2, 3, 8, 9, 10}},
      {"large positions", {INT64_MAX - 1, INT64_MAX, 1}, {1, INT64_MAX - 1, INT64_MAX}},
  };
  for (const Case& c : cases) {
    btrieve::PositionSet set;
    for (int64_t p : c.written) set.insert(p);
    EXPECT_EQ(set.empty(), c.expected.empty()) << c.name;
    EXPECT_EQ(set.ascending(), c.expected) << c.name;
    // Read twice, and after more writes: still the same rule.
    EXPECT_EQ(set.ascending(), c.expected) << c.name;
    // No position in the table is below 0, so this late write belongs at the very front of a set
    // that has already been read.
    set.insert(0);
    std::vector<int64_t> with_zero = c.expected;
    // empty() is asked first because front() needs an element. {7} becomes {0, 7}, while the row
    // that already starts at 0 stays unchanged.
    if (with_zero.empty() || with_zero.front() != 0) with_zero.insert(with_zero.begin(), 0);
    EXPECT_EQ(set.ascending(), with_zero) << c.name;
    set.clear();
    EXPECT_TRUE(set.empty()) << c.name;
    EXPECT_TRUE(set.ascending().empty()) << c.name;
  }
}

}  // namespace
