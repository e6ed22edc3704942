// Rescaling of a dialog or form laid out on the designers' screen (a
// desktop 1018 pixels wide inside its frame, dialog base units 10 x 22):
// the controls, found by the numbering of the control-id ranges, are moved
// and sized by scale factors, then the form controls get a matching bevel
// width.
#pragma once
#include "platform/win/types.h"

namespace yorb32 {

// Counts of the id groups, as the exports take them (arguments 2 to 10).
struct ControlGroups {
  WORD ordinary;      // 1001 ...
  WORD labels;        // 2001 ...
  WORD inputs;        // 3001 ...
  WORD outputs;       // 4001 ...
  WORD range_first;   // a further range (0: none) ...
  WORD range_last;    // ... up to this id, inclusive
  WORD prompts;       // 5001 ...
  WORD command_fields;  // 6001 ...
  WORD guide_buttons;   // 7001 ...
};

void ScaleControlGroups(HWND wnd, bool move_window, const ControlGroups& groups, float sx, float sy);
void dialog_window_sizeing(HWND wnd, const ControlGroups& groups);
void form_window_sizeing(HWND wnd, const ControlGroups& groups);

}  // namespace yorb32
