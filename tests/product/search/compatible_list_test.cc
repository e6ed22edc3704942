// The result list's merge: the collected side of each pass, duplicates by
// kind, code and number byte for byte, and the 500-row bound, whatever
// HitCount the caller left.
#include "product/search/compatible_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "tests/product/search/search_support.h"

namespace {

using search::merge_row;
using search::Pass;
using searchtest::set_text;

// Builds a row with both sides filled: side A is f05014, f05001 and f05002, side B is f05004 to
// f05006. The other fields get the same values in each call, so only these six tell two rows
// apart.
F050Record row(uint8_t kind_a, uint16_t code_a, const char* a, uint8_t kind_b, uint16_t code_b, const char* b) {
  F050Record r{};
  r.f05014 = kind_a;
  r.f05001 = code_a;
  set_text(r.f05002, a);
  r.f05004 = kind_b;
  r.f05005 = code_b;
  set_text(r.f05006, b);
  r.f05008 = 77;
  set_text(r.f05009, "nine");
  set_text(r.f05010, "ten");
  for (int i = 0; i < 4; ++i) set_text(r.f05011[i], "eleven " + std::to_string(i));
  set_text(r.f05012, "side A text");
  set_text(r.f05013, "side B text");
  return r;
}

// A pass collects the identity of the opposite side but the text of its own: SideA takes 2/20/CD-1
// with f05012, SideB takes 1/10/AB-1 with f05013. One record therefore gives two list rows.
TEST(CompatibleList, EachPassCollectsTheOtherSideWithItsRowsValues) {
  auto list = std::make_unique<CompatibleList>();
  F050Record r = row(1, 10, "AB-1", 2, 20, "CD-1");
  ASSERT_TRUE(merge_row(*list, Pass::SideA, r));
  ASSERT_TRUE(merge_row(*list, Pass::SideB, r));
  ASSERT_EQ(list->HitCount, 2);
  EXPECT_EQ(list->HitKind[0], 2);
  EXPECT_EQ(list->HitCode[0], 20);
  EXPECT_STREQ(list->HitNumber[0], "CD-1");
  EXPECT_STREQ(list->HitSideText[0], "side A text");
  EXPECT_EQ(list->HitKind[1], 1);
  EXPECT_EQ(list->HitCode[1], 10);
  EXPECT_STREQ(list->HitNumber[1], "AB-1");
  EXPECT_STREQ(list->HitSideText[1], "side B text");
  EXPECT_EQ(list->HitF05008[1], 77u);
  EXPECT_STREQ(list->HitF05009[1], "nine");
  EXPECT_STREQ(list->HitF05010[1], "ten");
  EXPECT_STREQ(list->HitF05011[1][3], "eleven 3");
}

TEST(CompatibleList, ADuplicateKeepsTheFirstFindingAndDiffersByteForByte) {
  auto list = std::make_unique<CompatibleList>();
  ASSERT_TRUE(merge_row(*list, Pass::SideA, row(1, 10, "AB-1", 2, 20, "CD-1")));
  // The sides are swapped, so SideB collects 2/20/CD-1 again. The row is refused, and the first
  // one keeps the text of its own pass.
  EXPECT_FALSE(merge_row(*list, Pass::SideB, row(2, 20, "CD-1", 1, 10, "AB-1")));
  EXPECT_STREQ(list->HitSideText[0], "side A text");
  // Not the same: another kind, another code, a trailing blank, a case.
  EXPECT_TRUE(merge_row(*list, Pass::SideA, row(1, 10, "AB-1", 3, 20, "CD-1")));
  EXPECT_TRUE(merge_row(*list, Pass::SideA, row(1, 10, "AB-1", 2, 21, "CD-1")));
  EXPECT_TRUE(merge_row(*list, Pass::SideA, row(1, 10, "AB-1", 2, 20, "CD-1 ")));
  EXPECT_TRUE(merge_row(*list, Pass::SideA, row(1, 10, "AB-1", 2, 20, "cd-1")));
  EXPECT_EQ(list->HitCount, 5);
}

TEST(CompatibleList, TheListNeverGrowsBeyondFiveHundredRows) {
  auto list = std::make_unique<CompatibleList>();
  // The 600 numbers all differ, so only the bound can stop the count: N0 to N499 are kept and the
  // last 100 are dropped.
  for (int i = 0; i < 600; ++i) merge_row(*list, Pass::SideA, row(1, 1, "A", 2, 2, ("N" + std::to_string(i)).c_str()));
  EXPECT_EQ(list->HitCount, 500);
  EXPECT_STREQ(list->HitNumber[499], "N499");
  EXPECT_TRUE(search::list_full(*list));

  // A count the caller left beyond the list is never used as an index.
  auto odd = std::make_unique<CompatibleList>();
  // No number here ends in a NUL, so a string read that starts in one slot would run on through
  // the rest of the array.
  std::memset(odd->HitNumber, 'x', sizeof odd->HitNumber);
  odd->HitCount = 60000;
  // The 60000 counts as 500 for reading, while HitCount itself stays as the caller left it.
  EXPECT_EQ(search::rows_in_use(*odd), 500u);
  EXPECT_FALSE(merge_row(*odd, Pass::SideB, row(1, 1, "NEW", 2, 2, "B")));
  EXPECT_EQ(odd->HitCount, 60000);
}

TEST(CompatibleList, TextsWithoutTheirNulStillEndInTheirSlots) {
  auto list = std::make_unique<CompatibleList>();
  F050Record r = row(1, 10, "AB-1", 2, 20, "CD-1");
  std::memset(r.f05006, 'Z', sizeof r.f05006);
  std::memset(r.f05011[2], 'Y', sizeof r.f05011[2]);
  ASSERT_TRUE(merge_row(*list, Pass::SideA, r));
  EXPECT_EQ(std::string(list->HitNumber[0]), std::string(26, 'Z'));
  EXPECT_EQ(std::string(list->HitF05011[0][2]), std::string(50, 'Y'));
  // The next slot must keep its own text, which shows that the Ys and their NUL stayed within slot
  // 2.
  EXPECT_STREQ(list->HitF05011[0][3], "eleven 3");
}

}  // namespace
