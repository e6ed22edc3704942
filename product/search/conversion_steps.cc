// Shared steps of the table conversions.
#include "product/search/conversion_steps.h"

#include <cstdio>

#include "common/util/message_box.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "product/tables/dispatch/dbms_export.h"
#include "product/tables/iocs_export.h"
#include "shared/record_codes.h"

namespace search {

namespace pw = platform::win;

void conversion_box(HWND owner, const char* text) { pw::message_box(owner, text, "aa", pw::MB_OK); }

// Returns the dispatcher's status unchanged; the callers below take 0 as success.
int32_t conversion_iocs(PCC& pcc, HWND owner, int32_t function_no, unsigned file, int32_t key_no) {
  return IOCS(&pcc, owner, function_no, static_cast<int32_t>(file), key_no);
}

int32_t conversion_dbms(PCC& pcc, HWND owner, int32_t function_no, unsigned file, int32_t key_no, int32_t extra) {
  return DBMS(&pcc, owner, &pcc.Dbms1, function_no, static_cast<int32_t>(file), key_no, extra);
}

// Being unsigned, a negative number arrives as a huge one and is refused too: 14 passes, while 0
// and 15 bring up the box.
bool refuse_file(PCC& pcc, HWND owner, unsigned file) {
  if (file >= 1 && file <= kLastConvertedFile) return false;
  char text[128];
  std::snprintf(text, sizeof text, "ファイル[%u]は、\n変換出来ません。", file);
  OkMessageBox(owner, pcc.MsgCaption, text);
  return true;
}

// The mode travels in the key-number argument. A failed open leaves m_open false, so the
// destructor sends no close.
bool OpenKeyedFile::open(int32_t mode) {
  m_open = conversion_iocs(m_pcc, m_owner, rec::B_OPEN, m_file, mode) == 0;
  return m_open;
}

bool OpenKeyedFile::close() {
  if (!m_open) return true;
  // Cleared before the call, so a close that fails is reported once and the destructor does not
  // try it again.
  m_open = false;
  return conversion_iocs(m_pcc, m_owner, rec::B_CLOSE, m_file, 0) == 0;
}

DatabaseTransaction::~DatabaseTransaction() {
  // Still open here means begin succeeded and finish was never called, as on an early return.
  if (!m_open) return;
  m_pcc.Dbms1.TranError = 1;  // END becomes ABORT: nothing is committed
  conversion_dbms(m_pcc, m_owner, rec::B_END_TRANSACTION, 0, 0);
}

bool DatabaseTransaction::begin() {
  m_open = conversion_dbms(m_pcc, m_owner, rec::B_BEGIN_TRANSACTION, 0, 0) == 0;
  if (!m_open) conversion_box(m_owner, "begin error");
  return m_open;
}

bool DatabaseTransaction::finish() {
  // Cleared first: even when END fails, the destructor must not send a second one.
  m_open = false;
  if (conversion_dbms(m_pcc, m_owner, rec::B_END_TRANSACTION, 0, 0) == 0) return true;
  conversion_box(m_owner, "end error");
  return false;
}

}  // namespace search
