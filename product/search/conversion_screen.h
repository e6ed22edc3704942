// What a whole-table conversion shows while it runs: the wait cursor, the
// owner's mouse capture and the progress box titled with the file's entry
// in the data-file list. Everything is given back when the object goes.
// Calling thread: the user-interface thread.
#pragma once
#include <string>

#include "common/util/runtime/interrupt_dlg_box.h"
#include "platform/win/types.h"
#include "shared/work_area.h"

namespace search {

// The data-file list's text of file 1 to 20: the label padded to 10 bytes
// and the record size as "(%4u)"; sixteen blanks for 0, "     異  常     "
// for any other number.
std::string data_file_text(unsigned file_no);

class ConversionScreen {
 public:
  ConversionScreen(PCC& pcc, HWND owner);
  ~ConversionScreen();
  ConversionScreen(const ConversionScreen&) = delete;
  ConversionScreen& operator=(const ConversionScreen&) = delete;

  // Puts the box up over the owner: the bar from 0 to `range`, Cancel
  // shown or hidden, the title (also left in MsgBuf).
  void show(unsigned file_no, DWORD range, bool cancel);
  // One record: lets the windows breathe; true when the user cancelled.
  bool pump();
  void step();
  bool interrupted() const { return m_box.m_interrupted != 0; }
  HWND box() const { return m_box.hwnd(); }

 private:
  PCC& m_pcc;
  HWND m_owner;
  CInterruptDlgBox m_box;
};

}  // namespace search
