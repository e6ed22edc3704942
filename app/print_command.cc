// The print command: the spool dialog, the printer DC, and the pages
// replayed between the document and page brackets with a progress box
// whose Cancel stops after the current page.
#include <cstdio>
#include <exception>

#include "app/dialog_calls.h"
#include "app/main_frame.h"
#include "app/print_commands.h"
#include "common/print/printer_dc_calls.h"
#include "common/print/spool_replay.h"
#include "common/util/message_box.h"
#include "common/util/runtime/interrupt_dlg_box.h"
#include "common/util/runtime/message_pump.h"
#include "platform/gdi/gdi.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace app4070 {

namespace win = platform::win;
namespace g = platform::gdi;

HMETAFILE page_entry(const std::array<HMETAFILE, kPageSlots>& pages, unsigned page) {
  return page >= 1 && page < kPageSlots ? pages[page] : 0;
}

namespace {

template <class... A>
void fault(HWND owner, PCC* pcc, const char* format, A... args) {
  std::snprintf(pcc->MsgBuf, sizeof pcc->MsgBuf, format, args...);
  OkMessageBox(owner, pcc->MsgCaption, pcc->MsgBuf);
}

void drop_printer_dc(PrintContext& print) {
  if (print.cDC1.hDC) g::delete_dc(print.cDC1.hDC);
  print.cDC1.hDC = 0;
  print.cDC1.hAttribDC = 0;
}

const char* doc_name(const PrintContext& print) {
  return print.DocInfo.lpszDocName ? print.DocInfo.lpszDocName : print.DocName;
}

void play_page(HWND owner, CForm& form, PCC* pcc, unsigned page) {
  PrintContext& print = pcc->Print;
  HDC dc = print.cDC1.hDC;
  if (print.PrintMode == 2) {
    std::snprintf(pcc->WorkBuf, sizeof pcc->WorkBuf, "%s\\PM4070%02u.%05u", pcc->DataDir,
                  static_cast<unsigned>(pcc->ProcessSelect), page);
    if (!PlayPMetaFile(dc, pcc->WorkBuf)) fault(owner, pcc, "PlayPMetaFile Error(Page=%d)", static_cast<int>(page));
  } else if (print.PrintMode == 4) {
    g::set_map_mode(dc, g::MM_LOMETRIC);
    // Pages past the table's 255 have no metafile: reported, not read.
    HMETAFILE mf = page_entry(form.PrintPages, page);
    if (!mf || !g::play_metafile(dc, mf)) fault(owner, pcc, "PlayMetaFile Error(Page=%d)", static_cast<int>(page));
  }
}

void run_print(CMainFrame& frame, HWND owner, CForm& form, PCC* pcc, CInterruptDlgBox& box) {
  PrintContext& print = pcc->Print;
  form.PageRange = (static_cast<uint32_t>(form.PageCount) << 16) | 1u;
  if (Spool(owner, pcc->ColorTable, &form.PageRange) == 0) return;
  // The printer may have changed while the spool dialog was open: asked
  // again, so that a setting the printer call would refuse gets a word
  // and the form back, never the printer call's fatal end.
  if (!printer_usable(owner, pcc)) return;
  if (!GetPrinterCDC(owner, pcc->MsgCaption, pcc->IniPath, pcc->ProgramNoText, &print)) {
    fault(owner, pcc, "Fault Return from GetPrinterCDC()");
    return;
  }
  if (g::start_doc(print.cDC1.hDC, doc_name(print)) <= 0) {
    fault(owner, pcc, "Fault StartDoc()");
    drop_printer_dc(print);
    return;
  }
  unsigned first = form.PageRange & 0xFFFF, last = form.PageRange >> 16;
  box.m_maximum = last >= first ? last - first + 1 : 0;
  box.m_cancel_visible = 1;
  box.create(owner);
  for (unsigned page = first; page <= last && !box.m_interrupted; ++page) {
    MessageQueue(owner);
    if (box.m_interrupted) break;
    if (g::start_page(print.cDC1.hDC) <= 0) fault(owner, pcc, "Fault StartPage()");
    play_page(owner, form, pcc, page);
    print.CurrentPage = page;
    if (YorbEndPage(&print) < 1) fault(owner, pcc, "Fault EndPage()");
    if (HWND bar = box.progress()) win::send_message(bar, win::PBM_STEPIT, 0, 0);
  }
  if (g::end_doc(print.cDC1.hDC) <= 0) fault(owner, pcc, "Fault EndDoc()");
  drop_printer_dc(print);
  if (!box.m_interrupted) {
    box.destroy();
    win::invalidate(owner);
  }
  (void)frame;
}

}  // namespace

void print_command(CMainFrame& frame, HWND owner, CForm& form, PCC* pcc) {
  if (!printer_usable(owner, pcc)) return;
  CInterruptDlgBox box(owner, pcc->MsgCaption, yorb::runtime::kInterruptDlg4070);
  frame.SetMenuState(false);
  try {
    run_print(frame, owner, form, pcc, box);
  } catch (const std::exception& e) {
    drop_printer_dc(pcc->Print);
    fault(owner, pcc, "Fault Print(): %s", e.what());
  }
  frame.SetMenuState(true);
}

}  // namespace app4070
