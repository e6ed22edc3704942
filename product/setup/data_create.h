// The second start-up step and its counterpart at the end of a program:
// timer values, paths, colours, drawing objects, printer settings, the
// links of the control blocks and the SessionId; then their release.
#pragma once
#include "platform/win/types.h"
#include "shared/work_area.h"

namespace setup {

inline constexpr uint32_t kShortInterval = 120000;      // ms
inline constexpr uint32_t kKeepAliveInterval = 600000;  // ms

// The whole set-up step, in its order.
void data_create(PCC& pcc, HWND owner);

// Links the work area to its keyed-file block and its three database
// blocks, marks the connections closed with messages on and gives all
// three one new SessionId.
void link_control_blocks(PCC& pcc);

// Deletes what data_create created; connections are not touched.
void data_delete(PCC& pcc);

}  // namespace setup
