// The requester stop behind DBMS_WBTRVSTOP.
#include "common/dbms/btrieve_stop.h"

#include <cstdint>

#include "platform/btrieve/btrieve.h"

namespace dbms {
namespace {

BtrieveStop g_stop = nullptr;

}  // namespace

int btrieve_stop() {
  return g_stop ? g_stop() : WBTRVSTOP();
}

BtrieveStop set_btrieve_stop(BtrieveStop stop) {
  BtrieveStop previous = g_stop;
  g_stop = stop;
  return previous;
}

}  // namespace dbms
