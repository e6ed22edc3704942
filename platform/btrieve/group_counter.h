// A count of group commits over a data file, in memory shared by every
// process that has the file open: a group commit bumps it in each of its
// files before it writes a journal there and after each journal it wrote,
// so that while the count stands no journal has come beside the file and
// the look at the journal folder costs no system call. It lives in a small
// file beside the data file ("<file>-tx.shm"), mapped by each process and
// removed by the last one that closes the data file.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace btrieve {

class GroupCounter {
 public:
  GroupCounter() = default;
  ~GroupCounter();
  GroupCounter(const GroupCounter&) = delete;
  GroupCounter& operator=(const GroupCounter&) = delete;

  // Maps the count of `file` (of account `owner`), making its file when
  // missing and `writable`. Only a regular file of the owner's account with
  // no access for others is taken; false otherwise, and the folder is then
  // looked at each time.
  bool map(const std::string& file, uid_t owner, bool writable);
  bool mapped() const { return m_count != nullptr; }
  uint64_t now() const;
  void bump();
  void unmap();

  // Where the count of `file` lives.
  static std::string path_of(const std::string& file);

 private:
  volatile uint64_t* m_count = nullptr;
  bool m_writable = false;
};

}  // namespace btrieve
