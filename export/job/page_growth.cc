// Page growth of pass 1.
#include "export/job/page_growth.h"

namespace yorb::tabulo {

PageGrowth::Step PageGrowth::on_row(uint32_t row) {
  Step step;
  // Widened to 64 bits so that the product with the page count cannot wrap.
  const uint64_t rows = m_shape.page_rows;
  if (m_shape.mode == 1) {
    if (row > m_pages * rows) step.add_page = ++m_pages;
  } else if (m_shape.mode == 0) {
    if (m_pages == 0) step.add_page = m_pages = 1;
    // Must test the old extent, before the next line raises it.
    if (row > m_extent && row > rows) step.add_block = true;
    if (row > m_extent) m_extent = row;
    const uint32_t h = m_shape.header_rows, b = m_shape.block_rows;
    if (m_extent > h && b > 0) {
      uint32_t below = m_extent - h;
      // With h = 5, b = 10 and row 17, 12 rows below become 20 and the extent 25.
      m_extent = h + (below + b - 1) / b * b;
    }
  }
  return step;
}

uint32_t PageGrowth::last_row() const {
  if (m_shape.mode == 1) return m_pages * m_shape.page_rows;
  return m_extent;
}

}  // namespace yorb::tabulo
