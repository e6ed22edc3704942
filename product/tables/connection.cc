// Finds the record area that serves a connection block of a work area.
#include "product/tables/connection.h"

#if __has_include("shared/pcc.h")
#include "shared/pcc.h"
#define TABLES_HAVE_WORK_AREA 1
#endif

namespace tables {

std::optional<Connection> connection_of(void* pcc, DbmsBlock* block) {
#ifdef TABLES_HAVE_WORK_AREA
  if (!pcc || !block) return std::nullopt;
  auto* work = static_cast<PCC*>(pcc);
  if (block == &work->Dbms1) return Connection{block, &work->RecordArea1};
  if (block == &work->Dbms2) return Connection{block, &work->RecordArea2};
  if (block == &work->Dbms3) return Connection{block, &work->RecordArea3};
#endif
  return std::nullopt;
}

}  // namespace tables
