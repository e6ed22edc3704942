// The requester stop behind DBMS_WBTRVSTOP.
#include "common/dbms/btrieve_stop.h"

#include <cstdint>

#include "shared/record_codes.h"

// Provided by the record manager's stand-in when it is linked in.
extern "C" int16_t WBTRVSTOP(void) __attribute__((weak));

namespace dbms {
namespace {

BtrieveStop g_stop = nullptr;

}  // namespace

int btrieve_stop() {
  if (g_stop) return g_stop();
  if (WBTRVSTOP) return WBTRVSTOP();
  return rec::B_RECORD_MANAGER_INACTIVE;
}

BtrieveStop set_btrieve_stop(BtrieveStop stop) {
  BtrieveStop previous = g_stop;
  g_stop = stop;
  return previous;
}

}  // namespace dbms
