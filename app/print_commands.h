// The print, preview and hard-copy commands. Every failure is shown in a
// message box (caption MsgCaption) and the command returns to the form.
#pragma once
#include "app/form_view.h"
#include "platform/win/types.h"
#include "shared/work_area.h"

namespace app4070 {

class CMainFrame;

// True when the program's printer setting can print: the printer is
// declared, with the driver it is declared with, and its port can be
// reached; else says which (caption MsgCaption) and gives false. The
// commands ask it first, so that no setting reaches the printer call's
// fatal end.
bool printer_usable(HWND owner, PCC* pcc);

// Spooled pages onto the printer: pass-through spool files in print mode
// 2, the kept page metafiles in mode 4, empty pages otherwise.
void print_command(CMainFrame& frame, HWND form_wnd, CForm& form, PCC* pcc);
// The preview pages in a window of their own.
void preview_command(HWND form_wnd, CForm& form, PCC* pcc);
// A picture of the frame on paper.
void hard_copy_command(HWND frame, PCC* pcc);

// The page metafile of `page` in a page table, 0 when the page has no slot
// (tables hold pages 1 to 255).
HMETAFILE page_entry(const std::array<HMETAFILE, kPageSlots>& pages, unsigned page);

// The user paper of the hard copy, tenths of a millimetre.
struct HardCopyPaper {
  float length, width;
};
HardCopyPaper hard_copy_paper(uint8_t size, uint16_t orientation, uint8_t printer_type);

}  // namespace app4070
