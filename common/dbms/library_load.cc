// The library object: when a process loads YORB32, the service's server
// table is written into the process-wide section, as every load does.
#include "common/dbms/shared_server_inf.h"

namespace {

struct Yorb32Library {
  Yorb32Library() { dbms::shared_server_inf(); }
};

const Yorb32Library g_library;

}  // namespace
