// What a spool replay left in a printer DC's page, for the page end that
// follows it. In output mode 2 a page end comes either after a replay
// (the print command's) or at the end of a page being spooled, and only
// the second belongs in the spool file.
#pragma once
#include <optional>

#include "platform/win/types.h"

namespace yorb::print {

struct ReplayedPage {
  // Some file replayed into the page said where its pages were ended:
  // their ejects were in it, and none is owed now.
  bool page_ends_recorded = false;
};

// The replay's notes on the DC's current page: that a replay went into
// it, and that the file held a page end.
void note_replay(HDC dc);
void note_recorded_page_end(HDC dc);

// The note of the DC's current page, taken; nullopt when no replay went
// into it (a note of an earlier page is dropped).
std::optional<ReplayedPage> take_replayed_page(HDC dc);

}  // namespace yorb::print
