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

// What a walk does with its cursor's rows: takes them as it asks for them,
// or uses every one (it stops early only to give up as a whole), so that
// its next batch may be asked for as soon as a full one arrives.
enum class WalkRows { AsAsked, Every };

class CursorWalk {
 public:
  explicit CursorWalk(DbmsBlock& block, WalkRows rows = WalkRows::AsAsked);
  ~CursorWalk();
  CursorWalk(const CursorWalk&) = delete;
  CursorWalk& operator=(const CursorWalk&) = delete;

 private:
  DbmsBlock& m_block;
};

// Whether a walk stands on `block` (and what it does with the rows).
bool walking(const DbmsBlock* block, WalkRows* rows = nullptr);

}  // namespace dispatch
