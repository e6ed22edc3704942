/*
 * Replays page metafiles on a print job's device context, counting from element 1; a null array or
 * a zero count prints nothing.
 */
#include "common/comm/fax_pages.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/printer.h"

namespace yorb::comm {

namespace pg = platform::gdi;

void print_fax_pages(HDC dc, WORD count, const HMETAFILE* pages) {
  for (WORD i = 1; i <= count && pages; ++i) {
    pg::start_page(dc);
    pg::set_map_mode(dc, pg::MM_LOMETRIC);
    pg::play_metafile(dc, pages[i]);
    pg::end_page(dc);
  }
}

}  // namespace yorb::comm
