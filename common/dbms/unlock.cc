// DBMS_UNLOCK: the busy rules of the record manager applied to the status
// already in the block.
#include "common/dbms/env.h"
#include "common/dbms/layer.h"
#include "shared/record_codes.h"

namespace dbms {
namespace {

bool busy(int16_t s) { return s == rec::B_ACCESS_DENIED || s == rec::B_RECORD_IN_USE || s == rec::B_FILE_IN_USE; }

}  // namespace

int32_t unlock(const Call& c) {
  DbmsBlock* b = c.block;
  // Nothing here changes Status between passes; only a call made from a
  // message handled during the wait can. So the wait is bounded, and a
  // failure is reported once.
  for (int pass = 1;; ++pass) {
    int16_t status = b->Status;
    if (status == 0) return 0;
    if (!busy(status)) {
      error_report(c);
      return status;
    }
    if (pass > kUnlockPasses) return status;
    compose(c, "他のステーション(プログラム)が、使用中です。[%4d]\n暫らく、お待ち下さい。", status);
    show_ok(c);
    env().wait_ms(c.owner, c.caption, c.buffer(), 2000);
  }
}

}  // namespace dbms
