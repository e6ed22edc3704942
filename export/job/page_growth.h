// How the output pages grow with the rows of DAT records (pass 1).
//
// Page mode 1: a row beyond pages x PageRows adds one page (at most one
// per record). Page mode 0: the first record makes the single page; a row
// beyond both the extent and PageRows adds one detail block; the extent is
// the highest row seen, rounded up to whole detail blocks below the
// header. Other modes: no growth.
#pragma once
#include <cstdint>

namespace yorb::tabulo {

struct PageShape {
  uint8_t mode = 0;
  uint32_t header_rows = 0, page_rows = 0, block_rows = 0;
};

class PageGrowth {
 public:
  explicit PageGrowth(const PageShape& shape) : m_shape(shape) {}

  struct Step {
    uint32_t add_page = 0;  // the page to lay out (from 1), 0 none
    bool add_block = false;
  };
  // The growth one DAT row asks for; the state moves on.
  Step on_row(uint32_t row);

  // A page count wider than the original 16 bits: a job with more than
  // 65,535 pages must fail on the sheet's size, never wrap onto page 0.
  uint32_t pages() const { return m_pages; }
  uint32_t extent() const { return m_extent; }
  // The last printed row: pages x PageRows in mode 1, the extent in mode 0.
  uint32_t last_row() const;

 private:
  PageShape m_shape;
  uint32_t m_pages = 0;
  uint32_t m_extent = 0;
};

}  // namespace yorb::tabulo
