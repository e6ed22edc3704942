// The hard copy: the paper dialog, the frame's picture to the clipboard,
// the user paper for it, and the picture printed between page brackets.
#include <cstdio>
#include <exception>

#include "app/dialog_calls.h"
#include "app/print_commands.h"
#include "app/text_copy.h"
#include "common/print/printer_dc_calls.h"
#include "common/util/message_box.h"
#include "common/util/printer_settings/ini_settings.h"
#include "platform/gdi/gdi.h"
#include "platform/win/focus.h"
#include "platform/win/system_metrics.h"
#include "platform/win/window.h"

namespace app4070 {

namespace win = platform::win;
namespace g = platform::gdi;

// A size other than 1 takes the smaller pairs, and an orientation other than 1 the second pair of
// its size. Printer type 4 adds 500 to both measures: size 2 with orientation 1 turns 1105 and
// 1615 into 1605 and 2115.
HardCopyPaper hard_copy_paper(uint8_t size, uint16_t orientation, uint8_t printer_type) {
  HardCopyPaper p{};
  if (size == 1)
    p = orientation == 1 ? HardCopyPaper{2160, 3060} : HardCopyPaper{3020, 2220};
  else
    p = orientation == 1 ? HardCopyPaper{1105, 1615} : HardCopyPaper{1535, 1225};
  if (printer_type == 4) {
    p.length += 500;
    p.width += 500;
  }
  return p;
}

namespace {

constexpr int kCancelled = 64;
constexpr int kEscaped = 2;  // the dialog's Esc: nothing chosen

// Holds the mouse capture and the wait cursor for as long as it lives. The previous cursor is kept
// in the shared SavedCursor, so two of these must not overlap: the inner one would save the wait
// cursor as the one to restore.
struct Busy {
  Busy(HWND frame, PCC* pcc) : m_pcc(pcc) {
    win::set_capture(frame);
    pcc->SavedCursor = win::set_cursor(pcc->WaitCursor);
  }
  // Puts the cursor back and releases the capture (once).
  void end() {
    if (m_done) return;
    m_done = true;
    win::set_cursor(m_pcc->SavedCursor);
    win::release_capture();
  }
  // Covers the returns and exceptions that leave without an explicit end().
  ~Busy() { end(); }
  PCC* m_pcc;
  bool m_done = false;
};

void say(HWND owner, PCC* pcc, const char* text) { OkMessageBox(owner, pcc->MsgCaption, text); }

// Failure paths call busy.end() before say(), so that the box appears with the normal cursor and
// the mouse released.
void run_hard_copy(HWND frame, PCC* pcc) {
  PrintContext& print = pcc->Print;
  uint16_t orientation = 1;
  uint8_t size = 2;
  int answer = HardCopyInf(frame, &orientation, &size);
  if (answer == kCancelled || answer == kEscaped) return;
  // The printer may have changed while the dialog was open.
  if (!printer_usable(frame, pcc)) return;
  // Repaints what the closed dialog covered, so that the picture taken below shows the whole
  // frame.
  win::update_window(frame);
  Busy busy(frame, pcc);
  if (!SnapWindow(frame, pcc->MsgCaption, nullptr, 0, 0, 0, 0, nullptr, 0, nullptr, 0, nullptr)) {
    busy.end();
    say(frame, pcc, "Fault SnapWindow()");
    return;
  }
  // Has to come before the assignments below, which replace the stored orientation and paper for
  // this job.
  GetIniFile(pcc->ProgramNoText, pcc->IniPath, &print);
  print.Orientation = orientation;
  // Zero goes with the explicit length and width that follow, which describe the user paper.
  print.PaperSize = 0;
  HardCopyPaper paper = hard_copy_paper(size, orientation, print.PrinterType);
  print.PaperLength = paper.length;
  print.PaperWidth = paper.width;
  print.OutputPort[0] = '\0';
  if (!GetPrinterCDC(frame, pcc->MsgCaption, pcc->IniPath, pcc->ProgramNoText, &print)) {
    busy.end();
    say(frame, pcc, "Fault Return from GetPrinterCDC()");
    return;
  }
  HDC dc = print.cDC1.hDC;
  // Zeroing the handle matters as much as deleting the DC: CApp::ExitInstance deletes any handle
  // still found in cDC1.
  auto drop_dc = [&] {
    g::delete_dc(dc);
    print.cDC1.hDC = 0;
  };
  print.DocInfo.cbSize = 20;
  copy_text(print.DocName, "HardCopy");
  // Points into the print context itself, so DocName must stay unchanged while the job runs.
  print.DocInfo.lpszDocName = print.DocName;
  print.DocInfo.lpszOutput = nullptr;
  // A failure here is reported but does not return; the result of start_page decides whether the
  // job stops.
  if (g::start_doc(dc, print.DocName) < 1) say(frame, pcc, "Fault lpPCC->cDC1.StartDoc()");
  if (g::start_page(dc) <= 0) {
    g::end_doc(dc);
    drop_dc();
    busy.end();
    say(frame, pcc, "Fault lpPCC->cDC1.StartPage()");
    return;
  }
  // A failed picture does not return either, so the page and the document that were opened are
  // still closed below.
  if (!PrintingWindow(frame, pcc->MsgCaption, dc, pcc->ColorTable, size))
    say(frame, pcc, "[HardCopy] Fault Return from PrintWindow()");
  if (g::end_page(dc) <= 0) {
    g::end_doc(dc);
    drop_dc();
    busy.end();
    say(frame, pcc, "Fault lpPCC->cDC1.EndPage()");
    return;
  }
  if (g::end_doc(dc) < 1) say(frame, pcc, "Fault EndDoc(hDC)");
  // Deletes directly instead of through drop_dc, because the result is checked here; the handle is
  // zeroed in both cases.
  if (!g::delete_dc(dc)) say(frame, pcc, "Fault DeleleDC()");
  print.cDC1.hDC = 0;
  busy.end();
}

}  // namespace

void hard_copy_command(HWND frame, PCC* pcc) {
  if (!printer_usable(frame, pcc)) return;
  try {
    // When this throws, unwinding runs Busy's destructor first, so the message in the handler
    // appears with the cursor and capture already restored.
    run_hard_copy(frame, pcc);
  } catch (const std::exception& e) {
    // The exception's text is cut to fit MsgBuf if it is too long.
    std::snprintf(pcc->MsgBuf, sizeof pcc->MsgBuf, "Fault HardCopy(): %s", e.what());
    say(frame, pcc, pcc->MsgBuf);
  }
}

}  // namespace app4070
