// The seven words every DBMS_ export receives, and the message handling
// they share: compose into the caller's buffer, show as the block's
// ShowMessage says, end the program for fatal failures.
#pragma once
#include <cstdint>
#include <string>

#include "platform/win/types.h"
#include "shared/dbms_block.h"

namespace dbms {

struct Call {
  HWND owner = 0;
  const char* caption = nullptr;
  char* message = nullptr;  // the caller's buffer, kDbmsSqlBufferSize bytes
  DbmsBlock* block = nullptr;
  int32_t function_no = 0;
  int16_t file_no = 0;
  int8_t key_no = 0;

  bool show() const { return block->ShowMessage == 1; }
  // FileNo as an index of the per-file arrays, or -1 outside 0-500.
  int slot() const { return file_no >= 0 && static_cast<std::size_t>(file_no) < kDbmsFileSlots ? file_no : -1; }
  // The message buffer (a private one when the caller gave none).
  char* buffer() const;
};

// The call being served on this thread (its owner, caption and buffer take
// the reports of statements whose answers arrive during it); null outside.
const Call* current_call();
class CallScope {
 public:
  explicit CallScope(const Call& c);
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  const Call* m_outer;
};

// Writes a formatted message into the buffer, cut to its size.
void compose(const Call& c, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A box with the owner, the caption and an OK button, when ShowMessage is 1.
void show_box(const Call& c);
// The same through OkMessageBox (beep, exclamation icon).
void show_ok(const Call& c);
// Ends the program through AbnormalEndMessageBox when ShowMessage is 1;
// returns otherwise.
void end_if_shown(const Call& c);

// A box shown whatever ShowMessage says (the open's own boxes).
void show_fixed_box(HWND owner, const char* caption, const char* text);

// Finishes the block's connection: PgConn cleared, ConnStatus 1.
void drop_connection(DbmsBlock* b);

}  // namespace dbms
