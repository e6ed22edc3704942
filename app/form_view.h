// CForm: the form view on template 101 (label 2001, field 3001) and the
// host side of the field-read protocol for the form and the command bar.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gdi/types.h"
#include "platform/win/types.h"
#include "shared/work_area.h"

namespace app4070 {

class CMainFrame;

inline constexpr size_t kPageSlots = 256;  // pages 1 to 255; entry 0 unused

class CForm {
 public:
  // Construction empties the print context's PrinterName (the set-up,
  // which runs after the view exists, fills it again).
  explicit CForm(PCC* pcc);
  ~CForm();
  CForm(const CForm&) = delete;
  CForm& operator=(const CForm&) = delete;

  // The view window in the frame's client area.
  bool create(CMainFrame* frame, HWND parent, const RECT& place);
  HWND hwnd() const { return m_hwnd; }
  // The framework's first update, then the form's own (colours, empty
  // texts, control ids, menus enabled, no print mode, label and field hidden).
  void OnInitialUpdate();
  // OLECReturn from a field of the form or the bar.
  void OnOLECReturn(int16_t act_flag, const char* text, HWND neutral);
  // The waiting field gets a fresh focus when the form is activated again.
  void OnSetFocus();

  // Scroll sizes set by the first update (text mapping mode).
  SIZE scroll_size() const { return m_scroll; }

  PCC* lpPCC;
  uint16_t ActiveInputId = 0;
  uint16_t PageCount = 0;
  uint32_t PageRange = 0;
  std::array<HMETAFILE, kPageSlots> PrintPages{};
  std::array<HMETAFILE, kPageSlots> PreviewPages{};

 private:
  CMainFrame* m_frame = nullptr;
  HWND m_hwnd = 0;
  SIZE m_scroll{};
};

}  // namespace app4070
