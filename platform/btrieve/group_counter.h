// A count of group commits over a data file, in memory shared by every
// process that has the file open: a group commit bumps it in each of its
// files before it writes a journal there and after each journal it wrote,
// so that while the count stands no journal has come beside the file and
// the look at the journal folder costs no system call. It lives in a small
// file beside the data file ("<file>-tx.shm"), mapped by each process and
// removed by the last one that closes the data file.
//
// Every process that maps a data file's count maps the same one: it is made
// anew only while no other process maps one (a byte of the data file held
// shared by each that does tells), and a later opener joins only the count
// those processes hold (a byte for its inode, held by each of them). A
// count removed or replaced while the file is open is thus never taken for
// the shared one; a process that has none looks at the journal folder at
// each operation and makes no group commit over the file.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/btrieve/lock_file.h"

namespace btrieve {

// Held shared by each process that maps the file's count.
inline constexpr off_t kCounterLockByte = kOpenLockByte + 4;
// Held while a process makes the count (exclusive) or joins it (shared).
inline constexpr off_t kCounterSetupByte = kOpenLockByte + 5;
// Held shared by each process that maps the count whose file has inode i:
// kCounterInodeBase + (i mod 2^32).
inline constexpr off_t kCounterInodeBase = kOpenLockByte << 1;

class GroupCounter {
 public:
  GroupCounter() = default;
  ~GroupCounter();
  GroupCounter(const GroupCounter&) = delete;
  GroupCounter& operator=(const GroupCounter&) = delete;

  // Maps the count of `file`, whose lock descriptor `data` holds the open
  // byte and stays open while the count is mapped: joins the count the
  // other processes share, or makes it when none maps one (only the data
  // file's own account does, where it may write the folder; what is in its
  // way is removed when it is that account's, else named in a message).
  // kOk, mapped or not; kDiskFull (no room for the count) or kIoError when
  // a count it made could not be given its space or mapped; nothing is left
  // behind then.
  int16_t map(const std::string& file, LockFile& data);
  bool mapped() const { return m_count != nullptr; }
  // The count. False when it is lost (its file cut short meanwhile): it is
  // then given up.
  bool read(uint64_t& out);
  // False when the count is lost (given up) or cannot be written here.
  bool bump();
  // Whether the count's file is still the one mapped, whole; else the
  // count is given up (one lstat).
  bool still_in_place(const std::string& file);
  // Gives the count up: this process no longer shares it.
  void unmap();
  // By the last process with the file open: gives the count up and
  // removes its file when that is the one it mapped.
  void remove(const std::string& file);

  // Where the count of `file` lives.
  static std::string path_of(const std::string& file);

 private:
  int16_t join(const std::string& path);
  int16_t make(const std::string& path);
  int16_t take(int fd, bool made);

  volatile uint64_t* m_count = nullptr;
  int m_guard = -1;
  LockFile* m_data = nullptr;
  dev_t m_dev = 0;
  ino_t m_ino = 0;
};

}  // namespace btrieve
