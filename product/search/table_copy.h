// One COPY ... FROM STDIN into a table on connection 1, a data line per
// record image: what DbxToSQL fills its freshly created table with, inside
// its own transaction.
#pragma once

#include "platform/win/types.h"
#include "shared/work_area.h"

namespace search {

class TableCopy {
 public:
  TableCopy(PCC& pcc, HWND owner, unsigned file) : m_pcc(pcc), m_owner(owner), m_file(file) {}
  // A copy left open (a refused record, a failed read) is ended without a
  // report of its own, so that the connection can roll the transaction back.
  ~TableCopy();
  TableCopy(const TableCopy&) = delete;
  TableCopy& operator=(const TableCopy&) = delete;

  // Into the table just created in the open transaction: rows frozen.
  bool start();
  // The record image of the file as one line. False when the record holds
  // a character no stored text can hold (named in MsgBuf) or the line could
  // not be sent; the layer has reported either.
  bool send_record();
  // Ends the data; false when the server refused a row (the layer's report
  // names it) or the connection failed. The rows then stay uncommitted.
  bool finish();

 private:
  PCC& m_pcc;
  HWND m_owner;
  unsigned m_file;
  bool m_open = false;
};

}  // namespace search
