// The blocks whose END travels with the next walk's statements.
#include "product/tables/dispatch/travelling_end.h"

#include <mutex>
#include <set>

#include "common/dbms/walk_fetch.h"
#include "shared/record_codes.h"

namespace dispatch {
namespace {

std::mutex g_mutex;
// Keyed by block address, so marks do not nest: with two TravellingEnd objects on one block, the
// first destroyed removes the entry for both. Every access needs g_mutex held.
std::set<const DbmsBlock*>& travelling() {
  static std::set<const DbmsBlock*> blocks;
  return blocks;
}

}  // namespace

TravellingEnd::TravellingEnd(DbmsBlock& block) : m_block(block) {
  std::lock_guard lock(g_mutex);
  travelling().insert(&block);
}

TravellingEnd::~TravellingEnd() {
  std::lock_guard lock(g_mutex);
  travelling().erase(&m_block);
}

bool end_travels(const DbmsBlock* block) {
  std::lock_guard lock(g_mutex);
  return travelling().count(block) != 0;
}

// Hands the layer's result straight back without storing it in the block's Status here.
int32_t ended_status(PCC& pcc, DbmsBlock& block) {
  return DBMS_WALK_ENDED(0, pcc.MsgCaption, pcc.MsgBuf, &block, rec::B_END_TRANSACTION, 0, 0);
}

}  // namespace dispatch
