// A transaction of the suite's own code whose END need not be waited for:
// one walk of a call ends it and another walk of the same call follows at
// once, so no statement of the caller comes between. While a TravellingEnd
// stands on a block, the dispatcher sends the block's END with the layer's
// walk END: it travels with the next walk's statements, and the walk's
// caller asks for its status (ended_status) once those have been answered.
#pragma once
#include <cstdint>

#include "shared/work_area.h"

namespace dispatch {

class TravellingEnd {
 public:
  explicit TravellingEnd(DbmsBlock& block);
  ~TravellingEnd();
  TravellingEnd(const TravellingEnd&) = delete;
  TravellingEnd& operator=(const TravellingEnd&) = delete;

 private:
  DbmsBlock& m_block;
};

// Whether the block's END travels with what follows it.
bool end_travels(const DbmsBlock* block);

// The status of the block's last travelling END (0 when it succeeded or
// none was sent); its answer is read now if it has not arrived, and a
// failure's box is shown with the work area's caption.
int32_t ended_status(PCC& pcc, DbmsBlock& block);

}  // namespace dispatch
