// One record operation on its way through the dispatcher: the caller's
// seven words, the base operation and the block's record area, and the
// call of a record-layer export with them.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/win/types.h"
#include "product/tables/connection.h"
#include "shared/work_area.h"

namespace dispatch {

struct Request {
  PCC* pcc;
  HWND owner;
  int32_t function_no;  // as the caller gave it, biases included
  int32_t base;         // the base operation
  unsigned file;        // the low 8 bits of FileNo
  int32_t key_no;
  int32_t extra;
  tables::Connection connection;  // the block and its record area

  DbmsBlock& block() const { return *connection.block; }
  const char* caption() const { return pcc->MsgCaption; }
  char* message() const { return pcc->MsgBuf; }
  // The catalogue's name of the request's table.
  std::string table_name() const {
    const char* slot = connection.block->TableName[file];
    return std::string(slot, strnlen(slot, kDbmsTableNameSize));
  }
};

// A record-layer export of the seven-word shape.
using LayerCall = int32_t (*)(HWND, const char*, char*, DbmsBlock*, int32_t, int16_t, int8_t);

// Runs `call` with the request's words on `file` and leaves its result in
// the block's Status, which it returns.
int16_t run_layer(const Request& r, LayerCall call, unsigned file);
inline int16_t run_layer(const Request& r, LayerCall call) { return run_layer(r, call, r.file); }

// Leaves `status` in the block and returns it.
inline int16_t set_status(const Request& r, int32_t status) {
  r.block().Status = static_cast<int16_t>(status);
  return r.block().Status;
}

}  // namespace dispatch
