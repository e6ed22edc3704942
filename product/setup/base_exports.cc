// Thin exports of the base information, the window title and the
// database rights.
#include "product/setup/base_exports.h"

#include "product/setup/authorize.h"
#include "product/setup/base_info.h"
#include "product/setup/window_title.h"

// No C++ exception may reach a caller; the only one possible is running
// out of memory, which takes nothing.
YORB_EXPORT BOOL BaseInfGet(PCC* lpPCC, HWND owner) {
  try {
    return lpPCC && setup::base_inf_get(*lpPCC, owner) ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

YORB_EXPORT uint32_t BaseDnoUpdate(PCC* lpPCC, HWND owner, uint32_t Kind) {
  try {
    return lpPCC ? setup::base_dno_update(*lpPCC, owner, static_cast<uint8_t>(Kind)) : 0;
  } catch (...) {
    return 0;
  }
}

YORB_EXPORT BOOL BaseDnoCheck(PCC* lpPCC, HWND owner, uint32_t Kind, uint32_t Number) {
  try {
    return lpPCC && setup::base_dno_check(*lpPCC, owner, static_cast<uint8_t>(Kind), Number) ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

YORB_EXPORT void F010Set(PCC* lpPCC, uint32_t) {
  try {
    if (lpPCC) setup::f010_set(*lpPCC);
  } catch (...) {
  }
}

YORB_EXPORT BOOL WindowText(PCC* lpPCC, HWND wnd) {
  try {
    return lpPCC && setup::window_text(*lpPCC, wnd) ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

YORB_EXPORT BOOL Authorize(PCC* lpPCC, HWND owner, uint32_t ConnectionNo, uint32_t TableNo) {
  try {
    return lpPCC && setup::authorize(*lpPCC, owner, ConnectionNo & 0xFF, TableNo & 0xFF) ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}
