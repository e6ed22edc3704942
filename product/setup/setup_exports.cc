// Thin exports of the start-up steps and the access log. Nothing may escape
// into a caller that knows no C++ exceptions; the only one possible is
// running out of memory, which leaves the step unfinished.
#include "product/setup/setup_exports.h"

#include "product/setup/access_log.h"
#include "product/setup/control_get.h"
#include "product/setup/data_create.h"

YORB_EXPORT BOOL ControlGet(PCC* lpPCC, HWND owner) {
  try {
    if (lpPCC) setup::control_get(*lpPCC, owner);
  } catch (...) {
  }
  return TRUE;
}

YORB_EXPORT void R771DataCreate(PCC* lpPCC, HWND owner) {
  try {
    if (lpPCC) setup::data_create(*lpPCC, owner);
  } catch (...) {
  }
}

YORB_EXPORT void R771DataDelete(PCC* lpPCC) {
  try {
    if (lpPCC) setup::data_delete(*lpPCC);
  } catch (...) {
  }
}

YORB_EXPORT void AccessLog(PCC* lpPCC, HWND owner, const char* event) {
  try {
    if (lpPCC) setup::access_log(*lpPCC, owner, event);
  } catch (...) {
  }
}
