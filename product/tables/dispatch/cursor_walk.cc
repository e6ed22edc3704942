// The blocks a walk of the suite's own code stands on.
#include "product/tables/dispatch/cursor_walk.h"

#include <map>
#include <mutex>

namespace dispatch {
namespace {

// Keeps a table from block address to WalkRows that tells the dispatcher how to fetch. A
// CursorWalk enters its block for as long as it lives, and walking() looks it up; all three take
// g_mutex, since the table is shared by the whole process.
std::mutex g_mutex;
std::map<const DbmsBlock*, WalkRows>& walked() {
  static std::map<const DbmsBlock*, WalkRows> blocks;
  return blocks;
}

}  // namespace

CursorWalk::CursorWalk(DbmsBlock& block, WalkRows rows) : m_block(block) {
  std::lock_guard lock(g_mutex);
  // A block has one entry, so walks on it must not nest: the inner one would replace the outer's
  // mode and, on ending, erase its entry.
  walked()[&block] = rows;
}

CursorWalk::~CursorWalk() {
  std::lock_guard lock(g_mutex);
  walked().erase(&m_block);
}

bool walking(const DbmsBlock* block, WalkRows* rows) {
  std::lock_guard lock(g_mutex);
  auto it = walked().find(block);
  if (it == walked().end()) return false;
  if (rows) *rows = it->second;
  return true;
}

}  // namespace dispatch
