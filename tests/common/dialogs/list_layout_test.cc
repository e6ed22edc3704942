#include "common/dialogs/list_layout.h"

#include <gtest/gtest.h>

namespace {

using yorb::dialogs::compute_list_layout;
using yorb::dialogs::ListLayoutMetrics;
using yorb::dialogs::PixelRect;

void expect_rect(const PixelRect& r, int x, int y, int cx, int cy) {
  EXPECT_EQ(r.x, x);
  EXPECT_EQ(r.y, y);
  EXPECT_EQ(r.cx, cx);
  EXPECT_EQ(r.cy, cy);
}

TEST(ListLayoutTest, WorkedExample) {
  ListLayoutMetrics m{8, 16, 17, 3, 3, 1024};
  auto l = compute_list_layout(m, 40, 4, 6);
  expect_rect(l.dialog, 865, 35, 159, 202);
  expect_rect(l.list, 8, 4, 49, 96);
  const int tops[4] = {4, 48, 96, 144};
  for (int i = 0; i < 4; ++i) expect_rect(l.buttons[i], 65, tops[i], 80, 30);
}

TEST(ListLayoutTest, ProductButtonsAndWiderTextsMakeTheDialogWider) {
  ListLayoutMetrics m{8, 16, 17, 3, 3, 1024};
  // Same list texts (4 bytes): the product picker passes 7 and 48-unit buttons.
  auto common = compute_list_layout(m, 40, 4, 3);
  auto product = compute_list_layout(m, 48, 7, 3);
  EXPECT_EQ(product.dialog.cx - common.dialog.cx, 20 * 8 / 4);
  // Short lists keep a body of 84 units for the four buttons.
  EXPECT_EQ(common.dialog.cy, (84 + 14) * 16 / 8 + 6);
  // Long lists grow; fractions are truncated value by value.
  ListLayoutMetrics odd{7, 15, 17, 3, 3, 1000};
  auto l = compute_list_layout(odd, 40, 5, 25);
  EXPECT_EQ(l.list.cy, static_cast<int>(200 * 15 / 8.0));
  EXPECT_EQ(l.dialog.cx, static_cast<int>((20 + 40 + 12) * 7 / 4.0 + 17 + 6));
  EXPECT_EQ(l.dialog.x, static_cast<int>(1000 - ((20 + 40 + 12) * 7 / 4.0 + 17 + 6)));
  EXPECT_EQ(l.buttons[1].y, static_cast<int>(24 * 15 / 8.0));
}

}  // namespace
