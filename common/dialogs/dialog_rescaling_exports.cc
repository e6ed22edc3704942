// DialogWindowSizeing and FormWindowSizeing: ten 32-bit words each; the
// counts and ids are taken as unsigned 16-bit numbers.
#include "common/dialogs/dialog_rescaling.h"
#include "shared/export.h"

namespace {

// The values fill ControlGroups by position, so the order here must follow the order of its
// fields. The mask drops the upper half of each word: 0x10003 counts as 3.
yorb32::ControlGroups groups(DWORD a2, DWORD a3, DWORD a4, DWORD a5, DWORD a6, DWORD a7, DWORD a8, DWORD a9,
                             DWORD a10) {
  auto w = [](DWORD v) { return static_cast<WORD>(v & 0xFFFF); };
  return {w(a2), w(a3), w(a4), w(a5), w(a6), w(a7), w(a8), w(a9), w(a10)};
}

}  // namespace

// A null window is ignored. Otherwise the dialog window itself is moved and sized together with
// its controls.
YORB_EXPORT void DialogWindowSizeing(HWND wnd, DWORD ordinary, DWORD labels, DWORD inputs, DWORD outputs,
                                     DWORD range_first, DWORD range_last, DWORD prompts, DWORD command_fields,
                                     DWORD guide_buttons) {
  if (!wnd) return;
  yorb32::dialog_window_sizeing(wnd, groups(ordinary, labels, inputs, outputs, range_first, range_last, prompts,
                                            command_fields, guide_buttons));
}

// Takes the same arguments as DialogWindowSizeing, but the counts of prompts, command fields and
// guide buttons have no effect, because form_window_sizeing sets them to zero.
YORB_EXPORT void FormWindowSizeing(HWND wnd, DWORD ordinary, DWORD labels, DWORD inputs, DWORD outputs,
                                   DWORD range_first, DWORD range_last, DWORD prompts, DWORD command_fields,
                                   DWORD guide_buttons) {
  if (!wnd) return;
  yorb32::form_window_sizeing(wnd, groups(ordinary, labels, inputs, outputs, range_first, range_last, prompts,
                                          command_fields, guide_buttons));
}
