// A cursor walk of the suite's own code: while one stands on a connection
// block, the cursor declarations, fetches and closes the dispatcher runs on
// that block are the walk's (DBMS_WALK_*), so the next batch is read ahead.
// Only for code that declares its cursor itself, walks it forward with one
// FETCH text and touches it no other way until the walk ends.
#pragma once
#include "shared/work_area.h"

namespace dispatch {

class CursorWalk {
 public:
  // `fetch`: the forward FETCH the walk takes its batches with.
  CursorWalk(PCC& pcc, DbmsBlock& block, const char* fetch);
  // Ends the walk: what was read ahead is dropped.
  ~CursorWalk();
  CursorWalk(const CursorWalk&) = delete;
  CursorWalk& operator=(const CursorWalk&) = delete;

 private:
  PCC& m_pcc;
  DbmsBlock& m_block;
};

// Whether a walk stands on `block`.
bool walking(const DbmsBlock* block);

}  // namespace dispatch
