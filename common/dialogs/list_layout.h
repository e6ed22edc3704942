// The one layout rule of the list dialogs (the code-list pickers and the
// drive selection): the list on the left sized to its texts, a column of
// four buttons on its right, the dialog at the right edge of the desktop.
#pragma once
#include "platform/win/types.h"
#include "shared/export.h"

namespace yorb::dialogs {

struct ListLayoutMetrics {
  int base_x = 0, base_y = 0;      // the system's dialog base units
  int vscroll = 0;                 // SM_CXVSCROLL
  int frame_x = 0, frame_y = 0;    // SM_CXDLGFRAME, SM_CYDLGFRAME
  int desktop_right = 0;
};

struct PixelRect {
  WORD x = 0, y = 0, cx = 0, cy = 0;
};

struct ListLayout {
  PixelRect dialog, list, buttons[4];
};

// The system's metrics now.
ListLayoutMetrics current_list_layout_metrics();
// `width` is the texts' width in single-byte characters, `rows` the rows to
// show (callers pass at most 25), `button_units` 40 or 48.
ListLayout compute_list_layout(const ListLayoutMetrics& m, unsigned button_units, unsigned width, unsigned rows);

}  // namespace yorb::dialogs

// Moves dialog `dlg`, its list control and its four buttons (ids in
// `button_ids`, top to bottom) without repainting.
YORB_EXPORT void LayoutListDialog(HWND dlg, WORD list_id, const WORD* button_ids, WORD button_units, WORD width,
                                  WORD rows);
