// Finds the record area that serves a connection block of a work area.
#include "product/tables/connection.h"

#include "shared/work_area.h"

namespace tables {

std::optional<Connection> connection_of(void* pcc, DbmsBlock* block) {
  if (!pcc || !block) return std::nullopt;
  auto* work = static_cast<PCC*>(pcc);
  if (block == &work->Dbms1) return Connection{block, &work->RecordArea1, work};
  if (block == &work->Dbms2) return Connection{block, &work->RecordArea2, work};
  if (block == &work->Dbms3) return Connection{block, &work->RecordArea3, work};
  return std::nullopt;
}

}  // namespace tables
