// A cursor walk of the suite's own code: while one stands on a connection
// block, the dispatcher takes the block's batches with the layer's walk
// fetch, so a failed FETCH is answered to the walk's caller (who keeps its
// own files whole) instead of ending the program, and each row goes from
// the fetched result straight into the record image. The walk owns its
// cursor from DECLARE to CLOSE inside one call of its own, so it may ask
// the server for its rows together; it asks for none that it cannot use.
#pragma once
#include "shared/work_area.h"

namespace dispatch {

// How a walk's batch is read: whole (a failure anywhere in it fails the
// batch: for a caller that keeps nothing of a failed walk), or row by row
// (the rows before a failing row are handed out first, as single-row
// FETCHes would hand them out).
enum class WalkRead { Whole, RowByRow };

class CursorWalk {
 public:
  explicit CursorWalk(DbmsBlock& block, WalkRead read = WalkRead::RowByRow);
  ~CursorWalk();
  CursorWalk(const CursorWalk&) = delete;
  CursorWalk& operator=(const CursorWalk&) = delete;

 private:
  DbmsBlock& m_block;
};

// Whether a walk stands on `block`, and how it reads its batches.
bool walking(const DbmsBlock* block, WalkRead* read = nullptr);

}  // namespace dispatch
