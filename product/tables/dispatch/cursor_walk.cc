// The blocks a walk of the suite's own code stands on.
#include "product/tables/dispatch/cursor_walk.h"

#include <mutex>
#include <set>

#include "common/dbms/dbms_exports.h"

namespace dispatch {
namespace {

std::mutex g_mutex;
std::set<const DbmsBlock*>& walked() {
  static std::set<const DbmsBlock*> blocks;
  return blocks;
}

}  // namespace

CursorWalk::CursorWalk(PCC& pcc, DbmsBlock& block, const char* fetch) : m_pcc(pcc), m_block(block) {
  {
    std::lock_guard lock(g_mutex);
    walked().insert(&block);
  }
  DBMS_WALK_BEGIN(0, pcc.MsgCaption, pcc.MsgBuf, &block, 0, 0, 0, fetch);
}

CursorWalk::~CursorWalk() {
  {
    std::lock_guard lock(g_mutex);
    walked().erase(&m_block);
  }
  DBMS_WALK_END(0, m_pcc.MsgCaption, m_pcc.MsgBuf, &m_block, 0, 0, 0);
}

bool walking(const DbmsBlock* block) {
  std::lock_guard lock(g_mutex);
  return walked().count(block) != 0;
}

}  // namespace dispatch
