// The WAL index header, read in place.
#include "platform/btrieve/commit_watch.h"

#include <sqlite3.h>

#include <atomic>

namespace btrieve {
namespace {

// Index regions are 32 KiB; the header (two copies, a commit rewrites
// both) opens the first.
constexpr int kRegionSize = 32768;

}  // namespace

bool CommitWatch::watch(sqlite3* db) {
  m_header = nullptr;
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods ||
      file->pMethods->iVersion < 2 || !file->pMethods->xShmMap) {
    return false;
  }
  void volatile* region = nullptr;
  if (file->pMethods->xShmMap(file, 0, kRegionSize, 0, &region) != SQLITE_OK || !region) return false;
  m_header = static_cast<const volatile uint8_t*>(region);
  return true;
}

CommitWatch::Mark CommitWatch::mark() const {
  Mark m{};
  for (size_t i = 0; i < m.size(); ++i) m[i] = m_header[i];
  std::atomic_thread_fence(std::memory_order_acquire);
  return m;
}

}  // namespace btrieve
