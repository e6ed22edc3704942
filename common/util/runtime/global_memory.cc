// The handle table of the global memory blocks.
#include "common/util/runtime/global_memory.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace yorb::runtime::global_memory {

namespace {

// Maps numeric handles to heap blocks in one table guarded by one mutex. Allocation enters a block
// with no locks, locking and unlocking only move its count, and freeing releases the memory and
// drops the entry even while locks remain. The public functions take the mutex themselves, so the
// helpers that receive the table must run with it held and must not call back into them.
struct Block {
  void* memory = nullptr;
  size_t size = 0;
  int locks = 0;
};

struct Table {
  std::mutex mutex;
  std::map<HGLOBAL, Block> blocks;
  HGLOBAL next = 0x1000;
  int fail[3] = {};
};

Table& table() {
  static Table t;
  return t;
}

// Uses up one armed failure per call: after fail_next(Op::Lock, 2) the next two locks fail and the
// third goes ahead.
bool injected(Table& t, Op op) {
  int& n = t.fail[static_cast<int>(op)];
  if (n <= 0) return false;
  --n;
  return true;
}

// Handles are never 0 and not reused while a block holds them.
HGLOBAL fresh_handle(Table& t) {
  // The first handle is 0x1004; the loop matters once the counter has wrapped round to 0 or to
  // handles still in use.
  do {
    t.next += 4;
  } while (t.next == 0 || t.blocks.count(t.next));
  return t.next;
}

}  // namespace

HGLOBAL alloc(UINT flags, DWORD size) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  if (injected(t, Op::Alloc) || size > kMaxBlock) return 0;
  // A block of no bytes still has an address, so that locking it works.
  size_t bytes = size ? size : 1;
  void* memory = (flags & GMEM_ZEROINIT) ? std::calloc(1, bytes) : std::malloc(bytes);
  if (!memory) return 0;
  HGLOBAL h = fresh_handle(t);
  t.blocks[h] = {memory, size, 0};
  return h;
}

void* lock(HGLOBAL handle) {
  auto& t = table();
  std::lock_guard guard(t.mutex);
  if (injected(t, Op::Lock)) return nullptr;
  auto it = t.blocks.find(handle);
  if (it == t.blocks.end()) return nullptr;
  ++it->second.locks;
  return it->second.memory;
}

bool unlock(HGLOBAL handle) {
  auto& t = table();
  std::lock_guard guard(t.mutex);
  auto it = t.blocks.find(handle);
  if (it == t.blocks.end() || it->second.locks == 0) return false;
  // The call that drops the last lock returns false, just as a bad handle does.
  return --it->second.locks > 0;
}

HGLOBAL free(HGLOBAL handle) {
  if (handle == 0) return 0;
  auto& t = table();
  std::lock_guard guard(t.mutex);
  if (injected(t, Op::Free)) return handle;
  auto it = t.blocks.find(handle);
  if (it == t.blocks.end()) return handle;
  // Qualified because plain free names this function here.
  std::free(it->second.memory);
  t.blocks.erase(it);
  return 0;
}

size_t size(HGLOBAL handle) {
  auto& t = table();
  std::lock_guard guard(t.mutex);
  auto it = t.blocks.find(handle);
  return it == t.blocks.end() ? 0 : it->second.size;
}

size_t count() {
  auto& t = table();
  std::lock_guard guard(t.mutex);
  return t.blocks.size();
}

void fail_next(Op op, int times) {
  auto& t = table();
  std::lock_guard guard(t.mutex);
  t.fail[static_cast<int>(op)] = times;
}

}  // namespace yorb::runtime::global_memory
