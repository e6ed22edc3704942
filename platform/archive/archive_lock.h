// The lock an update (a, u, d) holds on its archive from before it reads
// it until its new archive has taken the old one's name: every instance of
// the archiver takes it, so a second update of the same archive waits for
// the first and reads what the first wrote, never the archive the first
// is replacing. The lock lies on the archive file itself (flock), and a
// file renamed over the name while a waiter waited is locked anew.
#pragma once
#include <sys/stat.h>

#include <filesystem>

namespace platform::archive {

class ArchiveLock {
 public:
  enum class State {
    locked,  // the archive is held and open (fd())
    absent,  // there is no archive of that name yet: nothing to hold
    busy,    // another update held it for longer than the wait
    failed,  // it cannot be opened
  };
  ArchiveLock() = default;
  ~ArchiveLock();
  ArchiveLock(const ArchiveLock&) = delete;
  ArchiveLock& operator=(const ArchiveLock&) = delete;

  // Waits for other updates of `archive` for up to `wait_ms`.
  State take(const std::filesystem::path& archive, int wait_ms);
  // The archive as it was locked, open for reading.
  int fd() const { return m_fd; }
  // Whether `archive` still names the file locked, unchanged since take():
  // false when another writer, one that does not take this lock, replaced
  // or changed it meanwhile.
  bool unchanged(const std::filesystem::path& archive) const;

 private:
  void release();
  int m_fd = -1;
  struct stat m_taken {};
};

}  // namespace platform::archive
