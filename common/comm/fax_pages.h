// The pages of a fax print job: each page metafile played on the job's
// device context between page brackets, in 0.1 mm units. The one place
// that draws fax pages, so that it can follow the printing core.
#pragma once
#include "platform/gdi/types.h"

namespace yorb::comm {

// Pages 1 to `count` of `pages`; the results of the steps are not looked at.
void print_fax_pages(HDC dc, WORD count, const HMETAFILE* pages);

}  // namespace yorb::comm
