// Byte locks on a data file that other processes see and that die with
// the process: open-file-description locks taken through one descriptor per
// file per process, far above the bytes SQLite locks, so that neither
// SQLite closing its own descriptors nor the other locks disturb them.
#pragma once
#include <sys/types.h>

#include <string>

namespace btrieve {

// The open mode (shared: opened, exclusive: opened exclusively).
inline constexpr off_t kOpenLockByte = off_t{1} << 40;
// Held exclusively while a transaction of this process has the file.
inline constexpr off_t kTransactionLockByte = kOpenLockByte + 1;
// Held exclusively while a commit over several files has its journals.
inline constexpr off_t kCommitLockByte = kOpenLockByte + 2;
// Record at position p: kRecordLockBase + p.
inline constexpr off_t kRecordLockBase = kOpenLockByte + 16;

class LockFile {
 public:
  LockFile() = default;
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  // Opens the file for locking; returns errno (0 on success). A file that
  // cannot be written is opened for reading (shared locks only).
  int open(const std::string& path);
  int fd() const { return m_fd; }
  bool writable() const { return m_writable; }

  // false when another process holds a conflicting lock.
  bool try_lock(off_t at, bool exclusive);
  void unlock(off_t at);
  // Whether another process holds a lock on the byte that conflicts with
  // an exclusive one.
  bool held_elsewhere(off_t at) const;

  // A forked child's copy: closes this process's reference only, so the
  // parent keeps its locks (they belong to the shared description).
  void close_inherited();

 private:
  int m_fd = -1;
  bool m_writable = false;
};

}  // namespace btrieve
