// The last batch of a walk's cursor, held by the walk's own code once the
// layer has let go of it (DBMS_WALK_TAKE_BATCH): its remaining rows go into
// the file's record image one at a time, as the walk's fetches would have
// put them, while the connection already serves the statements after the
// cursor.
#pragma once
#include "shared/work_area.h"

namespace dispatch {

class HeldBatch {
 public:
  HeldBatch() = default;
  ~HeldBatch();
  HeldBatch(const HeldBatch&) = delete;
  HeldBatch& operator=(const HeldBatch&) = delete;

  // Takes the block's last batch on `file` after the row handed out last;
  // false (nothing taken) when the cursor may have more batches or rows of
  // a batch taken before are still held.
  bool take(PCC& pcc, DbmsBlock& block, unsigned file);
  // The next row into the record image of the file; false when none is
  // left (the batch is then let go).
  bool next();
  bool held() const { return m_batch != nullptr; }

 private:
  PCC* m_pcc = nullptr;
  DbmsBlock* m_block = nullptr;
  unsigned m_file = 0;
  pg_result* m_batch = nullptr;
  int m_row = 0;
};

}  // namespace dispatch
