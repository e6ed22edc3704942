// Thin export of the keyed-file dispatcher: the parts of the work area it
// works with, then the dispatch.
#include "product/tables/iocs_export.h"

#include "product/tables/iocs_dispatch.h"

YORB_EXPORT int32_t IOCS(PCC* lpPCC, HWND owner, int32_t FunctionNo, int32_t FileNo, int32_t KeyNo) {
  if (!lpPCC) return 0;
  IocsBlock* iocs = lpPCC->lpIocs ? lpPCC->lpIocs : &lpPCC->Iocs;
  tables::IocsWork work{owner, lpPCC->MsgCaption, lpPCC->MsgBuf, iocs, &lpPCC->RecordArea1, lpPCC->DataFolder};
  try {
    return tables::iocs_dispatch(work, FunctionNo, FileNo, KeyNo);
  } catch (...) {
    return iocs->Status;
  }
}
