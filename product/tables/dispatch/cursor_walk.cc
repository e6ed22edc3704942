// The blocks a walk of the suite's own code stands on.
#include "product/tables/dispatch/cursor_walk.h"

#include <mutex>
#include <set>

namespace dispatch {
namespace {

std::mutex g_mutex;
std::set<const DbmsBlock*>& walked() {
  static std::set<const DbmsBlock*> blocks;
  return blocks;
}

}  // namespace

CursorWalk::CursorWalk(DbmsBlock& block) : m_block(block) {
  std::lock_guard lock(g_mutex);
  walked().insert(&block);
}

CursorWalk::~CursorWalk() {
  std::lock_guard lock(g_mutex);
  walked().erase(&m_block);
}

bool walking(const DbmsBlock* block) {
  std::lock_guard lock(g_mutex);
  return walked().count(block) != 0;
}

}  // namespace dispatch
