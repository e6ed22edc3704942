// Message composition and showing for the record layer.
#include "common/dbms/call.h"

#include <cstdarg>
#include <cstdio>

#include "common/dbms/pq.h"
#include "common/util/message_box.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"

namespace dbms {

namespace {
// Serves the record layer's messages: compose formats into the call's buffer, and the show
// functions put that text on screen if the block's ShowMessage allows it. CallScope keeps the
// current call per thread. It stores a pointer, so the Call must outlive its scope.
thread_local const Call* t_current = nullptr;
}

const Call* current_call() { return t_current; }

CallScope::CallScope(const Call& c) : m_outer(t_current) { t_current = &c; }
// Puts back the outer call, so nested scopes must end in reverse order.
CallScope::~CallScope() { t_current = m_outer; }

char* Call::buffer() const {
  // Calls without a buffer share this one per thread, so a later compose overwrites the earlier
  // text.
  static thread_local char fallback[kDbmsSqlBufferSize];
  return message ? message : fallback;
}

void compose(const Call& c, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(c.buffer(), kDbmsSqlBufferSize, format, args);
  va_end(args);
}

void show_box(const Call& c) {
  if (c.show()) platform::win::message_box(c.owner, c.buffer(), c.caption ? c.caption : "YORB32", platform::win::MB_OK);
}

void show_ok(const Call& c) {
  if (c.show()) OkMessageBox(c.owner, c.caption, c.buffer());
}

void end_if_shown(const Call& c) {
  if (c.show()) AbnormalEndMessageBox(c.owner, c.caption, c.buffer());
}

void show_fixed_box(HWND owner, const char* caption, const char* text) {
  platform::win::message_box(owner, text, caption, platform::win::MB_OK);
}

void drop_connection(DbmsBlock* b) {
  pq::finish(b->PgConn);
  b->PgConn = nullptr;
  b->ConnStatus = 1;
}

}  // namespace dbms
