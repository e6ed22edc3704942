// Pages of shared memory mapped from a file that others may cut short: an
// access to such a page past the file's new end would end the process with
// SIGBUS. While a page is guarded, that access finds a private page of
// zeros instead, and the page is marked lost; the owner asks after each
// access whether its page is still the file's.
#pragma once
#include <cstddef>

namespace btrieve {

// Guards the page at `page` (page-aligned, one page). Returns the guard's
// slot, or -1 when every slot is taken (then the page is not guarded and
// must not be used).
int guard_page(void* page);
// Whether an access to the page of `slot` met the end of its file.
bool page_lost(int slot);
// Ends the guard (before the page is unmapped).
void unguard_page(int slot);

}  // namespace btrieve
