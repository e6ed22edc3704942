// Ranges found by the rows they cover: every entry whose bound meets the
// area searched, and no other, whatever the mix of heights (a tall one
// among many short ones), as a pass over all of them finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "platform/sheet/anchored_index.h"

namespace {

using platform::sheet::AnchoredIndex;
using platform::sheet::RangeRef;

TEST(AnchoredIndex, FindsWhatAPassOverAllFinds) {
  struct Case {
    const char* name;
    int entries, max_rows;
  };
  const Case cases[] = {{"short", 300, 8}, {"mixed", 300, 70000}, {"one tall", 1, 65534}};
  std::mt19937 random(7);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnchoredIndex index;
    std::vector<RangeRef> all;
    // The node pointers only tell the entries apart.
    std::vector<xmlNode> nodes(static_cast<size_t>(c.entries) + 1);
    for (int i = 0; i < c.entries; ++i) {
      const int top = 1 + static_cast<int>(random() % 100000), rows = 1 + static_cast<int>(random() % c.max_rows);
      const int left = 1 + static_cast<int>(random() % 5);
      RangeRef r{{top, left}, {top + rows - 1, left + static_cast<int>(random() % 3)}};
      all.push_back(r);
      index.add({r}, &nodes[static_cast<size_t>(i)]);
    }
    if (c.entries == 1) {  // a tall one among short ones added later
      index.add({{{70000, 3}, {70001, 3}}}, &nodes[1]);
      all.push_back({{70000, 3}, {70001, 3}});
    }
    for (int q = 0; q < 500; ++q) {
      const int top = 1 + static_cast<int>(random() % 110000), rows = 1 + static_cast<int>(random() % 20);
      const RangeRef area{{top, 1}, {top + rows - 1, 4}};
      std::multiset<xmlNode*> found, want;
      for (auto h : index.near(area)) found.insert(h.second->second.node);
      for (size_t i = 0; i < all.size(); ++i)
        if (all[i].overlaps(area)) want.insert(&nodes[std::min(i, nodes.size() - 1)]);
      ASSERT_EQ(found, want) << "rows " << area.first.row << " to " << area.last.row;
    }
  }
}

TEST(AnchoredIndex, TakenEntriesAreFoundNoMore) {
  AnchoredIndex index;
  xmlNode a{}, b{};
  index.add({{{3, 3}, {65536, 3}}}, &a);
  index.add({{{13, 3}, {14, 3}}}, &b);
  auto near = index.near({{10, 1}, {20, 4}});
  ASSERT_EQ(near.size(), 2u);
  for (auto h : near)
    if (h.second->second.node == &a) {
      EXPECT_EQ(index.take(h).node, &a);
    }
  near = index.near({{10, 1}, {20, 4}});
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0].second->second.node, &b);
  EXPECT_EQ(index.take_all().size(), 1u);
  EXPECT_TRUE(index.empty());
}

}  // namespace
