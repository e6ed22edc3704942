// A walk's next batch taken in while the walk is busy.
#include "common/dbms/walk_receive.h"

#include <libpq-fe.h>
#include <sys/socket.h>

YORB_EXPORT void DBMS_WALK_RECEIVE(const DbmsBlock* block) {
  if (!block || !block->PgConn) return;
  pg_conn* c = block->PgConn;
  if (PQstatus(c) != CONNECTION_OK || !PQisBusy(c)) return;
  // Only bytes already there: an end of the stream or an error is read by
  // the fetch that awaits the answer, so the failure it reports and the
  // message it shows stay the same.
  char byte;
  if (recv(PQsocket(c), &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) return;
  if (PQconsumeInput(c) == 1) PQisBusy(c);  // parsed now, so the buffer does not grow
}
