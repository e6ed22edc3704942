/*
 * Measures text on a memory device context: TextW gives the width of as many blanks as the text
 * has bytes, and TextH the height those blanks have.
 */
#include "common/util/process/text_measure.h"

#include <gtest/gtest.h>

#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"

namespace gdi = platform::gdi;

namespace {

TEST(TextMeasureTest, WidthCountsOneBlankPerByte) {
  HDC dc = gdi::create_compatible_dc(0);
  ASSERT_NE(dc, 0u);
  SIZE six{};
  gdi::get_text_extent_point(dc, "      ", 6, &six);
  EXPECT_EQ(TextW(&dc, "部品番"), six.cx);  // three full-width characters, six bytes
  EXPECT_EQ(TextW(&dc, "ABCDEF"), six.cx);
  EXPECT_EQ(TextW(&dc, ""), 0);
  EXPECT_GT(TextH(&dc, "部品"), 0);
  EXPECT_EQ(TextH(&dc, "部品"), six.cy);
  gdi::delete_dc(dc);
}

}  // namespace
