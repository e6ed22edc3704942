// Record-array sorts and searches: the head never moves, the key orders
// with their ties, the fields that count twice or not at all in the
// calculation total, doubles at odd offsets, and the searches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "product/search/record_sort.h"

namespace {

// An array of a head record and `n` records of `size` bytes, each record's
// last byte its original index (so the resulting order can be read).
class Records {
 public:
  Records(size_t head, size_t size, size_t n) : m_head(head), m_size(size), m_bytes(head + size * n, 0) {
    for (size_t i = 0; i < n; ++i) at(i)[size - 1] = static_cast<uint8_t>(i);
    std::memset(m_bytes.data(), 0xEE, head);
  }
  uint8_t* at(size_t i) { return m_bytes.data() + m_head + i * m_size; }
  uint8_t* head() { return m_bytes.data(); }
  void* data() { return m_bytes.data(); }
  template <class T>
  void put(size_t i, size_t offset, T v) {
    std::memcpy(at(i) + offset, &v, sizeof v);
  }
  template <class T>
  void put_head(size_t offset, T v) {
    std::memcpy(head() + offset, &v, sizeof v);
  }
  std::vector<int> order(size_t n) {
    std::vector<int> out;
    for (size_t i = 0; i < n; ++i) out.push_back(at(i)[m_size - 1]);
    return out;
  }
  bool head_untouched() {
    for (size_t i = 0; i < m_head; ++i)
      if (m_bytes[i] != 0xEE) return false;
    return true;
  }

 private:
  size_t m_head, m_size;
  std::vector<uint8_t> m_bytes;
};

using Order = std::vector<int>;

TEST(SortAmt, ModeOneByTheAmountModeTwoByCodeThenAmount) {
  struct Row {
    uint16_t code;
    uint32_t amount;
  };
  const Row rows[] = {{2, 50}, {1, 70}, {2, 10}, {1, 5}, {3, 5}};
  for (uint8_t mode : {1, 2}) {
    Records r(256, 256, 5);
    for (size_t i = 0; i < 5; ++i) {
      r.put<uint16_t>(i, 0, rows[i].code);
      r.put<uint32_t>(i, 2, rows[i].amount);
    }
    SortAmt(nullptr, 0, r.data(), 5, mode);
    // Ties keep their input order (the platform's sort is stable here).
    EXPECT_EQ(r.order(5), mode == 1 ? (Order{3, 4, 2, 0, 1}) : (Order{3, 1, 2, 0, 4})) << int(mode);
    EXPECT_TRUE(r.head_untouched());
  }
}

TEST(SortAmt, TheHeadNeverMovesAndOtherModesDoNothing) {
  Records r(256, 256, 3);
  r.put<uint32_t>(0, 2, 9);
  r.put<uint32_t>(1, 2, 8);
  r.put<uint32_t>(2, 2, 7);
  SortAmt(nullptr, 0, r.data(), 3, 3);
  EXPECT_EQ(r.order(3), (Order{0, 1, 2}));
  SortAmt(nullptr, 0, r.data(), 0, 1);
  EXPECT_EQ(r.order(3), (Order{0, 1, 2})) << "count 0 sorts nothing";
  SortAmt(nullptr, 0, r.data(), 2, 1);
  EXPECT_EQ(r.order(3), (Order{1, 0, 2})) << "only the counted records";
  EXPECT_TRUE(r.head_untouched());
}

TEST(SortDimStatistics, ModeOneByTheTwoWords) {
  Records r(256, 256, 4);
  const uint32_t keys[][2] = {{2, 1}, {1, 9}, {2, 0}, {1, 3}};
  for (size_t i = 0; i < 4; ++i) {
    r.put(i, 0, keys[i][0]);
    r.put(i, 4, keys[i][1]);
  }
  SortDimStatistics(nullptr, 0, r.data(), 4, 1);
  EXPECT_EQ(r.order(4), (Order{3, 1, 2, 0}));
}

TEST(SortDimStatistics, ModeTwoRanksByItsFourKeysWithNaNAsEqual) {
  struct Row {
    double d220;
    uint32_t code;
    uint8_t b228;
    double d204;
  };
  const Row rows[] = {
      {5.0, 2, 1, 1.0},  // 0
      {7.0, 9, 0, 0.0},  // 1: largest first
      {5.0, 1, 1, 0.0},  // 2: same double, smaller code first
      {5.0, 2, 3, 0.0},  // 3: larger byte at 228 first
      {5.0, 2, 1, 2.0},  // 4: then the larger double at 204
      {NAN, 0, 0, 0.0},  // 5: unordered at 220: decided by the code
  };
  Records r(256, 256, 6);
  for (size_t i = 0; i < 6; ++i) {
    r.put(i, 220, rows[i].d220);
    r.put(i, 0, rows[i].code);
    r.put(i, 228, rows[i].b228);
    r.put(i, 204, rows[i].d204);
  }
  SortDimStatistics(nullptr, 0, r.data(), 6, 2);
  std::vector<int> got = r.order(6);
  // Without the NaN record the order is fixed.
  got.erase(std::find(got.begin(), got.end(), 5));
  EXPECT_EQ(got, (Order{1, 2, 3, 4, 0}));
}

TEST(SortCal, TotalDescendingWithTheFieldsThatCountTwiceOrNotAtAll) {
  Records r(512, 512, 4);
  // 0: 10 at 183 (counts twice: 20); 1: 15 at 159; 2: 1000 at 175 (not
  // counted: 0); 3: 9 at 279 (twice: 18) and 1 at 327.
  r.put(0, 183, 10.0);
  r.put(1, 159, 15.0);
  r.put(2, 175, 1000.0);
  r.put(3, 279, 9.0);
  r.put(3, 327, 1.0);
  EXPECT_EQ(search::calculation_total(r.at(0)), 20.0);
  EXPECT_EQ(search::calculation_total(r.at(2)), 0.0);
  SortCal(nullptr, 0, r.data(), 4, 1);
  EXPECT_EQ(r.order(4), (Order{0, 3, 1, 2}));
  EXPECT_TRUE(r.head_untouched());
}

TEST(SortCal, FieldsOutsideTheTotalLeaveRecordsEqual) {
  Records r(512, 512, 3);
  for (size_t offset : {175, 239, 247, 271}) r.put(1, offset, 50.0);
  r.put(2, 255, 1.0);
  SortCal(nullptr, 0, r.data(), 3, 1);
  EXPECT_EQ(r.order(3), (Order{2, 0, 1}));
}

TEST(Sorts, AllEqualModesKeepTheOrder) {
  Records cal(512, 512, 3);
  cal.put(2, 183, 9.0);
  for (uint8_t mode : {2, 3}) SortCal(nullptr, 0, cal.data(), 3, mode);
  EXPECT_EQ(cal.order(3), (Order{0, 1, 2}));
  Records t050(388, 384, 3);
  t050.at(2)[0] = 0;
  t050.at(0)[0] = 9;
  SortT050(nullptr, 0, t050.data(), 3, 1);
  EXPECT_EQ(t050.order(3), (Order{0, 1, 2}));
  EXPECT_TRUE(t050.head_untouched());
}

TEST(Searches, FindARecordMatchingTheHeadOrNone) {
  Records amt(256, 256, 5);
  const uint16_t codes[] = {1, 1, 2, 2, 3};
  const uint32_t amounts[] = {5, 9, 9, 9, 1};
  for (size_t i = 0; i < 5; ++i) {
    amt.put(i, 0, codes[i]);
    amt.put(i, 2, amounts[i]);
  }
  amt.put_head<uint16_t>(0, 2);
  amt.put_head<uint32_t>(2, 9);
  auto* hit = static_cast<uint8_t*>(SearchDimAmt(nullptr, 0, amt.data(), 5));
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(hit == amt.at(2) || hit == amt.at(3)) << "one of the equal records";
  amt.put_head<uint32_t>(2, 8);
  EXPECT_EQ(SearchDimAmt(nullptr, 0, amt.data(), 5), nullptr);
  amt.put_head<uint32_t>(2, 9);
  EXPECT_EQ(SearchDimAmt(nullptr, 0, amt.data(), 0), nullptr) << "count 0";

  Records st(256, 256, 3);
  const uint32_t keys[][2] = {{1, 1}, {1, 2}, {4, 0}};
  for (size_t i = 0; i < 3; ++i) {
    st.put(i, 0, keys[i][0]);
    st.put(i, 4, keys[i][1]);
  }
  st.put_head<uint32_t>(0, 1);
  st.put_head<uint32_t>(4, 2);
  EXPECT_EQ(SearchDimStatistics(nullptr, 0, st.data(), 3), st.at(1));
  st.put_head<uint32_t>(4, 3);
  EXPECT_EQ(SearchDimStatistics(nullptr, 0, st.data(), 3), nullptr);
}

}  // namespace
