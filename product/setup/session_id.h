// The lock owner number of a work area, shared by its three connections.
#pragma once
#include <cstdint>

namespace setup {

// A number from the system's random source, never 0 (a free row) or 1 (a
// row held for exclusive use), so work areas set up at the same moment
// still hold their row locks apart.
uint32_t draw_session_id();

}  // namespace setup
