// The COPY of DbxToSQL through the record dispatcher.
#include "product/search/table_copy.h"

#include <cstring>
#include <string>

#include "product/search/conversion_steps.h"
#include "product/tables/dispatch/dbms_dispatch.h"
#include "shared/record_codes.h"

namespace search {

bool TableCopy::start() {
  m_open = conversion_dbms(m_pcc, m_owner, rec::DB_COPY_IN, m_file, 0, dispatch::kCopyIntoNewTable) == 0;
  return m_open;
}

bool TableCopy::send_record() { return conversion_dbms(m_pcc, m_owner, rec::DB_COPY_LINE, m_file, 0) == 0; }

bool TableCopy::finish() {
  m_open = false;
  return conversion_dbms(m_pcc, m_owner, rec::DB_COPY_FINISH, m_file, 0) == 0;
}

TableCopy::~TableCopy() {
  if (!m_open) return;
  // The first failure is the one the user has been told about: this end
  // neither shows a box nor takes its text.
  DbmsBlock& block = m_pcc.Dbms1;
  const uint8_t shown = block.ShowMessage;
  const std::string message(m_pcc.MsgBuf, strnlen(m_pcc.MsgBuf, sizeof m_pcc.MsgBuf - 1));
  block.ShowMessage = 0;
  finish();
  block.ShowMessage = shown;
  std::memcpy(m_pcc.MsgBuf, message.c_str(), message.size() + 1);
}

}  // namespace search
