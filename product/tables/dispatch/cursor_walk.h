// A cursor walk of the suite's own code: while one stands on a connection
// block, the dispatcher takes the block's batches with DBMS_WALK_FETCH, so
// a failed FETCH is answered to the walk's caller (who keeps its own
// files whole) instead of ending the program. The statements sent are
// exactly the caller's; nothing is read ahead.
#pragma once
#include "shared/work_area.h"

namespace dispatch {

class CursorWalk {
 public:
  explicit CursorWalk(DbmsBlock& block);
  ~CursorWalk();
  CursorWalk(const CursorWalk&) = delete;
  CursorWalk& operator=(const CursorWalk&) = delete;

 private:
  DbmsBlock& m_block;
};

// Whether a walk stands on `block`.
bool walking(const DbmsBlock* block);

}  // namespace dispatch
